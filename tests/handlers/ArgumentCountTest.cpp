// Every entry of this suite with a wrong number of arguments is refused and does no work.

#include "DeclaredFunctions.h"
#include "HandlerFakes.h"

#include "handlers/KJSApiDataCollectHandler.h"
#include "handlers/KJSApiThemeHandler.h"

#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostSkin.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <string>

using fakehost::FakeHost;
using handlerfakes::HandlerTest;

namespace {

using declared::B;
using declared::I;
using declared::S;

// Checked in their own suites, with a formula engine, dialogs or panes set up.
bool hasASuiteOfItsOwn(const declared::Function& function)
{
    // Names are UTF-16 to compare directly with the declared names. This list filters the
    // wrong-count and extra-argument cases, but callbackCases does not consult it.
    static const std::vector<std::u16string> names = {
        u"calculateFormula", u"showDialog", u"hideDialog", u"reshowDialog", u"showTaskPane"};
    return std::find(names.begin(), names.end(), function.name) != names.end();
}

// One call to make: an entry's name and the types of the arguments to pass, whose number is wrong
// for that entry.
struct CountCase
{
    std::string name;
    std::vector<VARTYPE> arguments; // the arguments given
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name << " with " << c.arguments.size();
}

// Builds one case per declared entry and wrong count, so an entry with the wrong counts 0 and 2
// would give two cases. Entries added to the declarations are covered without a change here.
std::vector<CountCase> wrongCountCases()
{
    std::vector<CountCase> cases;
    for (const declared::Function& function : declared::functions()) {
        if (hasASuiteOfItsOwn(function))
            continue;
        for (std::size_t count : declared::wrongArgumentCounts(function))
            cases.push_back({function.text(), declared::argumentTypes(function, count)});
    }
    return cases;
}

class WrongArgumentCount : public HandlerTest, public ::testing::WithParamInterface<CountCase>
{
protected:
    // Turns the types into real values, so that the number of arguments is what is wrong and not
    // their kind. A type other than text, number or flag becomes a page function.
    std::vector<HostJsValue> valuesOf(const std::vector<VARTYPE>& types)
    {
        std::vector<HostJsValue> values;
        for (VARTYPE type : types) {
            if (type == S)
                values.push_back(FakeHost::str(QStringLiteral("CT_app_x")));
            else if (type == I)
                values.push_back(FakeHost::num(300));
            else if (type == B)
                values.push_back(FakeHost::flag(true));
            else
                values.push_back(function());
        }
        return values;
    }
};

// Skin, window, tab, account and privileges are all set up first. Without them an entry could do
// nothing merely for want of something to work on, and the checks below would prove little.
TEST_P(WrongArgumentCount, IsRefusedWithoutWork)
{
    const CountCase& c = GetParam();
    HostSkin skin;
    HostMainWindow window;
    auto* tab = new HostCommand(&window);
    // closeRibbon looks for the tab id "CT_app_" followed by the given name. With the text
    // argument "CT_app_x" that is "CT_app_CT_app_x", so a call that slipped through would find
    // this tab and set its "activate" property.
    tab->setId(QStringLiteral("CT_app_CT_app_x"));
    window.addCommand(tab);
    application().skinObject = &skin;
    application().mainWindow = &window;
    handlerfakes::FakeAccount account;
    handlerfakes::FakePrivileges privileges({QStringLiteral("12")});
    account.privilegesObject = &privileges;
    accountSdk.current = &account;
    accountService.logined = true;

    const auto answer = call(c.name.c_str(), valuesOf(c.arguments));

    // Refused differs from handled with a false answer: the result stays empty as well.
    EXPECT_EQ(answer.status, HostJsCallRefused);
    EXPECT_EQ(answer.value.type(), VT_EMPTY);
    EXPECT_TRUE(callbacks().empty());
    EXPECT_TRUE(accountSdk.logins.empty());
    EXPECT_EQ(privileges.snapshots, 0);
    EXPECT_TRUE(accountService.purchases.empty());
    EXPECT_TRUE(usageEvents.events.empty());
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 1); // the main window only
    // A settings file on disk would show that something had been stored.
    EXPECT_FALSE(QFile::exists(settings.registry().fileName()));
    // This handler and the next are single instances shared by the whole process, so state left by
    // an earlier test would show up here too. That is why tests have to undo subscriptions and app
    // names.
    EXPECT_FALSE(tessel::KJSApiThemeHandler::instance()->isSubscribed(host().page().context()));
    EXPECT_TRUE(tessel::KJSApiDataCollectHandler::instance()->appName().isEmpty());
    EXPECT_FALSE(tab->property("activate").isValid());
    // Skin and window are locals that end before the fixture's TearDown, so the application must
    // let go of them first.
    application().skinObject = nullptr;
    application().mainWindow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(AllEntries, WrongArgumentCount, ::testing::ValuesIn(wrongCountCases()));

// An entry together with the variant type its answer must have even when surplus arguments are
// passed.
struct IgnoredCase
{
    std::string name;
    int resultType;
};

void PrintTo(const IgnoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// Entries without arguments, and those that read only their first.
std::vector<IgnoredCase> extraArgumentCases()
{
    std::vector<IgnoredCase> cases;
    for (const declared::Function& function : declared::functions()) {
        // The test passes three arguments: all are surplus for an entry that declares none, and
        // the last two for one that reads only its first.
        if (!hasASuiteOfItsOwn(function) &&
            (function.arguments.empty() || function.readsOnlyTheFirst))
            cases.push_back({function.text(), function.result});
    }
    return cases;
}

class ExtraArguments : public HandlerTest, public ::testing::WithParamInterface<IgnoredCase>
{};

// Entries without arguments, and the app entries after their first, ignore what comes extra.
TEST_P(ExtraArguments, AreIgnored)
{
    const auto answer = call(GetParam().name.c_str(), {FakeHost::str(QStringLiteral("a")),
                                                       FakeHost::num(1), FakeHost::null()});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), GetParam().resultType);
}

INSTANTIATE_TEST_SUITE_P(AllEntries, ExtraArguments, ::testing::ValuesIn(extraArgumentCases()));

struct NoCallbackCase
{
    std::string name;
    // Whether the entry looks up the account even when there is no function to call back.
    bool asksTheAccount;
};

void PrintTo(const NoCallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every entry whose one argument is a page function.
std::vector<NoCallbackCase> callbackCases()
{
    static const std::vector<std::u16string> askTheAccount = {u"isVip", u"getPurchaseSkuInfo"};
    std::vector<NoCallbackCase> cases;
    for (const declared::Function& function : declared::functions()) {
        // The whole list is compared, so an entry that takes a function along with other arguments
        // is left out.
        if (function.arguments == std::vector<VARTYPE>{declared::F})
            cases.push_back({function.text(), std::find(askTheAccount.begin(), askTheAccount.end(),
                                                        function.name) != askTheAccount.end()});
    }
    return cases;
}

class NullOrUndefinedCallback : public HandlerTest,
                                public ::testing::WithParamInterface<NoCallbackCase>
{};

TEST_P(NullOrUndefinedCallback, DoesTheWorkAndCallsNothing)
{
    for (const HostJsValue& callback : {FakeHost::null(), HostJsValue()}) {
        const auto answer = call(GetParam().name.c_str(), {callback});
        EXPECT_EQ(answer.status, HostJsCallHandled);
    }
    EXPECT_TRUE(callbacks().empty());
    // Two calls were made, one with null and one with an undefined value, and an asking entry
    // looks up the account once per call, hence 2.
    EXPECT_EQ(accountSdk.askedNames.size(), GetParam().asksTheAccount ? 2 : 0);
    // The theme handler outlives this test, so a subscription for the page's context is dropped
    // while the page still exists.
    tessel::KJSApiThemeHandler::instance()->offThemeChange(host().page().context());
}

INSTANTIATE_TEST_SUITE_P(CallbackEntries, NullOrUndefinedCallback,
                         ::testing::ValuesIn(callbackCases()));

} // namespace
