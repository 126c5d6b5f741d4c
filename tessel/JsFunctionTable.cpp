// The "Extension" function table: every JavaScript entry of the module, in registration order.

#include "jsapi/JsFunctionRegistry.h"

#include "functions/AppRunnerFunctions.h"
#include "functions/FormulaFunctions.h"
#include "functions/UtilityFunctions.h"
#include "handlers/AccountFunctions.h"
#include "handlers/DataCollectFunctions.h"
#include "handlers/ThemeFunctions.h"
#include "taskpane/TaskPaneFunctions.h"
#include "webdialog/WebDialogFunctions.h"

namespace tessel {
namespace {

template <auto Function>
JsFunctionRow row(const char16_t* name)
{
    return JsNativeFunction<Function>::row(name);
}

std::vector<JsFunctionRow> buildRows()
{
    return {
        row<&test>(u"test"),
        row<&tessel::getColor>(u"getColor"),
        row<&calculateFormula>(u"calculateFormula"),
        row<&tessel::getAppStatus>(u"getAppStatus"),
        row<&tessel::runApp>(u"runApp"),
        row<&tessel::runAppByCallChain>(u"runAppByCallChain"),
        row<&tessel::msgBox>(u"msgBox"),
        row<&tessel::readRegInt>(u"readRegInt"),
        row<&tessel::writeRegInt>(u"writeRegInt"),
        row<&tessel::getUserId>(u"getUserId"),
        row<&tessel::isLogin>(u"isLogin"),
        row<&tessel::login>(u"login"),
        row<&tessel::isVip>(u"isVip"),
        row<&tessel::getPurchaseSkuInfo>(u"getPurchaseSkuInfo"),
        row<&tessel::buyVaroVip>(u"buyVaroVip"),
        row<&tessel::buyPlimVip>(u"buyPlimVip"),
        row<&tessel::getSystemInfo>(u"getSystemInfo"),
        row<&tessel::onThemeChange>(u"onThemeChange"),
        row<&tessel::offThemeChange>(u"offThemeChange"),
        row<&tessel::openWebUrl>(u"openWebUrl"),
        row<&showDialog>(u"showDialog"),
        row<&hideDialog>(u"hideDialog"),
        row<&reshowDialog>(u"reshowDialog"),
        row<&showTaskPane>(u"showTaskPane"),
        row<&tessel::dataCollect>(u"dataCollect"),
        row<&tessel::closeRibbon>(u"closeRibbon"),
        row<&tessel::feedback>(u"feedback"),
        row<&tessel::setAppName>(u"setAppName"),
    };
}

} // namespace

const std::vector<JsFunctionRow>& jsFunctionRows()
{
    static const std::vector<JsFunctionRow> rows = buildRows();
    return rows;
}

} // namespace tessel
