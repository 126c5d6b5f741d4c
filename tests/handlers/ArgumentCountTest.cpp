// Every entry of this suite with a wrong number of arguments is refused and does no work.

#include "HandlerFakes.h"

#include "handlers/KJSApiDataCollectHandler.h"
#include "handlers/KJSApiThemeHandler.h"

#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostSkin.h"

#include <QApplication>
#include <QFile>

using fakehost::FakeHost;
using handlerfakes::HandlerTest;

namespace {

enum Kind
{
    S,
    I,
    B,
    F
};

struct CountCase
{
    const char* name;
    std::vector<Kind> arguments; // the arguments given
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name << " with " << c.arguments.size();
}

class WrongArgumentCount : public HandlerTest, public ::testing::WithParamInterface<CountCase>
{
protected:
    std::vector<HostJsValue> valuesOf(const std::vector<Kind>& kinds)
    {
        std::vector<HostJsValue> values;
        for (Kind kind : kinds) {
            if (kind == S)
                values.push_back(FakeHost::str(QStringLiteral("CT_app_x")));
            else if (kind == I)
                values.push_back(FakeHost::num(300));
            else if (kind == B)
                values.push_back(FakeHost::flag(true));
            else
                values.push_back(function());
        }
        return values;
    }
};

TEST_P(WrongArgumentCount, IsRefusedWithoutWork)
{
    const CountCase& c = GetParam();
    HostSkin skin;
    HostMainWindow window;
    auto* tab = new HostCommand(&window);
    tab->setId(QStringLiteral("CT_app_CT_app_x"));
    window.addCommand(tab);
    application().skinObject = &skin;
    application().mainWindow = &window;
    handlerfakes::FakeAccount account;
    handlerfakes::FakePrivileges privileges({QStringLiteral("12")});
    account.privilegesObject = &privileges;
    accountSdk.current = &account;
    accountService.logined = true;

    const auto answer = call(c.name, valuesOf(c.arguments));

    EXPECT_EQ(answer.status, HostJsCallRefused);
    EXPECT_EQ(answer.value.type(), VT_EMPTY);
    EXPECT_TRUE(callbacks().empty());
    EXPECT_TRUE(accountSdk.logins.empty());
    EXPECT_EQ(privileges.snapshots, 0);
    EXPECT_TRUE(accountService.purchases.empty());
    EXPECT_TRUE(usageEvents.events.empty());
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 1); // the main window only
    EXPECT_FALSE(QFile::exists(settings.registry().fileName()));
    EXPECT_FALSE(tessel::KJSApiThemeHandler::instance()->isSubscribed(host().page().context()));
    EXPECT_TRUE(tessel::KJSApiDataCollectHandler::instance()->appName().isEmpty());
    EXPECT_FALSE(tab->property("activate").isValid());
    application().skinObject = nullptr;
    application().mainWindow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    AllEntries, WrongArgumentCount,
    ::testing::Values(CountCase{"getAppStatus", {}}, CountCase{"runApp", {}},
                      CountCase{"runAppByCallChain", {}}, CountCase{"msgBox", {I, I, S, S}},
                      CountCase{"msgBox", {I, I, S, S, S, S}}, CountCase{"msgBox", {}},
                      CountCase{"readRegInt", {S, S}}, CountCase{"readRegInt", {S, S, I, I}},
                      CountCase{"writeRegInt", {S, S}}, CountCase{"writeRegInt", {S, S, I, I}},
                      CountCase{"writeRegInt", {}}, CountCase{"login", {S}},
                      CountCase{"login", {S, B, B}}, CountCase{"login", {}}, CountCase{"isVip", {}},
                      CountCase{"isVip", {F, F}}, CountCase{"getPurchaseSkuInfo", {}},
                      CountCase{"getPurchaseSkuInfo", {F, F}}, CountCase{"buyVaroVip", {S, S}},
                      CountCase{"buyVaroVip", {S, S, S, S}}, CountCase{"buyPlimVip", {S, S}},
                      CountCase{"buyPlimVip", {S, S, S, S}}, CountCase{"getSystemInfo", {}},
                      CountCase{"getSystemInfo", {F, F}}, CountCase{"onThemeChange", {}},
                      CountCase{"onThemeChange", {F, F}}, CountCase{"openWebUrl", {}},
                      CountCase{"openWebUrl", {S, S}}, CountCase{"dataCollect", {S}},
                      CountCase{"dataCollect", {S, S, S}}, CountCase{"closeRibbon", {}},
                      CountCase{"closeRibbon", {S, S}}, CountCase{"feedback", {}},
                      CountCase{"feedback", {S, S}}, CountCase{"setAppName", {}},
                      CountCase{"setAppName", {S, S}}));

struct IgnoredCase
{
    const char* name;
    int resultType;
};

void PrintTo(const IgnoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExtraArguments : public HandlerTest, public ::testing::WithParamInterface<IgnoredCase>
{};

// Entries without arguments, and the app entries after their first, ignore what comes extra.
TEST_P(ExtraArguments, AreIgnored)
{
    const auto answer = call(
        GetParam().name, {FakeHost::str(QStringLiteral("a")), FakeHost::num(1), FakeHost::null()});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), GetParam().resultType);
}

INSTANTIATE_TEST_SUITE_P(
    AllEntries, ExtraArguments,
    ::testing::Values(IgnoredCase{"getColor", VT_BSTR}, IgnoredCase{"getUserId", VT_BSTR},
                      IgnoredCase{"isLogin", VT_BOOL}, IgnoredCase{"offThemeChange", VT_EMPTY},
                      IgnoredCase{"getAppStatus", VT_BSTR}, IgnoredCase{"runApp", VT_BSTR},
                      IgnoredCase{"runAppByCallChain", VT_BSTR}));

struct NoCallbackCase
{
    const char* name;
    bool asksTheAccount;
};

void PrintTo(const NoCallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

class NullOrUndefinedCallback : public HandlerTest,
                                public ::testing::WithParamInterface<NoCallbackCase>
{};

TEST_P(NullOrUndefinedCallback, DoesTheWorkAndCallsNothing)
{
    for (const HostJsValue& callback : {FakeHost::null(), HostJsValue()}) {
        const auto answer = call(GetParam().name, {callback});
        EXPECT_EQ(answer.status, HostJsCallHandled);
    }
    EXPECT_TRUE(callbacks().empty());
    EXPECT_EQ(accountSdk.askedNames.size(), GetParam().asksTheAccount ? 2 : 0);
    tessel::KJSApiThemeHandler::instance()->offThemeChange(host().page().context());
}

INSTANTIATE_TEST_SUITE_P(CallbackEntries, NullOrUndefinedCallback,
                         ::testing::Values(NoCallbackCase{"isVip", true},
                                           NoCallbackCase{"getPurchaseSkuInfo", true},
                                           NoCallbackCase{"getSystemInfo", false},
                                           NoCallbackCase{"onThemeChange", false}));

} // namespace
