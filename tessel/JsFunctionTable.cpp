// The "Extension" function table: every JavaScript entry of the module, in registration order.

#include "jsapi/JsFunctionRegistry.h"

#include "functions/UtilityFunctions.h"
#include "taskpane/TaskPaneFunctions.h"

namespace tessel {
namespace {

// Rows whose work has not been built yet keep their declared types and argument checks.
namespace waiting {
QString noText() { return QString(); }
QString textOf(const QString&) { return QString(); }
QString lenientText(JsLenientString) { return QStringLiteral("{}"); }
void msgBox(int, int, QString, QString, QString) {}
int readRegInt(QString, QString, int defaultValue) { return defaultValue; }
HostJsCallStatus writeRegInt(QString, QString, int) { return HostJsCallHandled; }
bool isLogin() { return false; }
void login(QString, bool) {}
void withCallback(KJSCallbackRef&) {}
void threeTexts(QString, QString, QString) {}
void withContext(const HostJsCallContext&) {}
void oneText(QString) {}
bool showDialog(QString, QString, int, int, bool) { return false; }
void dataCollect(QString, QString) {}
bool closeRibbon(QString) { return false; }
} // namespace waiting

template <auto Function>
JsFunctionRow row(const char16_t* name)
{
    return JsNativeFunction<Function>::row(name);
}

std::vector<JsFunctionRow> buildRows()
{
    return {
        row<&test>(u"test"),
        row<&waiting::noText>(u"getColor"),
        row<&waiting::textOf>(u"calculateFormula"),
        row<&waiting::lenientText>(u"getAppStatus"),
        row<&waiting::lenientText>(u"runApp"),
        row<&waiting::lenientText>(u"runAppByCallChain"),
        row<&waiting::msgBox>(u"msgBox"),
        row<&waiting::readRegInt>(u"readRegInt"),
        row<&waiting::writeRegInt>(u"writeRegInt"),
        row<&waiting::noText>(u"getUserId"),
        row<&waiting::isLogin>(u"isLogin"),
        row<&waiting::login>(u"login"),
        row<&waiting::withCallback>(u"isVip"),
        row<&waiting::withCallback>(u"getPurchaseSkuInfo"),
        row<&waiting::threeTexts>(u"buyVaroVip"),
        row<&waiting::threeTexts>(u"buyPlimVip"),
        row<&waiting::withCallback>(u"getSystemInfo"),
        row<&waiting::withCallback>(u"onThemeChange"),
        row<&waiting::withContext>(u"offThemeChange"),
        row<&waiting::oneText>(u"openWebUrl"),
        row<&waiting::showDialog>(u"showDialog"),
        row<&waiting::withContext>(u"hideDialog"),
        row<&waiting::withContext>(u"reshowDialog"),
        row<&showTaskPane>(u"showTaskPane"),
        row<&waiting::dataCollect>(u"dataCollect"),
        row<&waiting::closeRibbon>(u"closeRibbon"),
        row<&waiting::oneText>(u"feedback"),
        row<&waiting::oneText>(u"setAppName"),
    };
}

} // namespace

const std::vector<JsFunctionRow>& jsFunctionRows()
{
    static const std::vector<JsFunctionRow> rows = buildRows();
    return rows;
}

} // namespace tessel
