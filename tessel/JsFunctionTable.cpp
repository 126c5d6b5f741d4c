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

// The function is a template argument, so each entry selects its own JsNativeFunction
// instantiation at compile time; only the name is passed at run time.
template <auto Function>
JsFunctionRow row(const char16_t* name)
{
    return JsNativeFunction<Function>::row(name);
}

std::vector<JsFunctionRow> buildRows()
{
    // Nothing ties a name to its function except the pair written here: renaming the C++ function
    // leaves the name that is registered unchanged, and a misspelt string still compiles. The
    // order of the entries is the order of the vector.
    return {
        row<&test>(u"test"),
        row<&getColor>(u"getColor"),
        row<&calculateFormula>(u"calculateFormula"),
        row<&getAppStatus>(u"getAppStatus"),
        row<&runApp>(u"runApp"),
        row<&runAppByCallChain>(u"runAppByCallChain"),
        row<&msgBox>(u"msgBox"),
        row<&readRegInt>(u"readRegInt"),
        row<&writeRegInt>(u"writeRegInt"),
        row<&getUserId>(u"getUserId"),
        row<&isLogin>(u"isLogin"),
        row<&login>(u"login"),
        row<&isVip>(u"isVip"),
        row<&getPurchaseSkuInfo>(u"getPurchaseSkuInfo"),
        row<&buyVaroVip>(u"buyVaroVip"),
        row<&buyPlimVip>(u"buyPlimVip"),
        row<&getSystemInfo>(u"getSystemInfo"),
        row<&onThemeChange>(u"onThemeChange"),
        row<&offThemeChange>(u"offThemeChange"),
        row<&openWebUrl>(u"openWebUrl"),
        row<&showDialog>(u"showDialog"),
        row<&hideDialog>(u"hideDialog"),
        row<&reshowDialog>(u"reshowDialog"),
        row<&showTaskPane>(u"showTaskPane"),
        row<&dataCollect>(u"dataCollect"),
        row<&closeRibbon>(u"closeRibbon"),
        row<&feedback>(u"feedback"),
        row<&setAppName>(u"setAppName"),
    };
}

} // namespace

const std::vector<JsFunctionRow>& jsFunctionRows()
{
    // Built by the first call and kept for the rest of the program, so later calls return the same
    // vector and callers may hold the reference. C++ runs the initialisation of a local static
    // once, even when several threads arrive together.
    static const std::vector<JsFunctionRow> rows = buildRows();
    return rows;
}

} // namespace tessel
