// Every entry of the table with each of the string allocations of a call failing in turn, the JS
// core's making of the arguments included: the call is refused with no work done, or it does all
// of its work; nothing crashes and nothing leaks.

#include "HandlerFakes.h"
#include "ScriptedBrowserBackend.h"

#include "handlers/KJSApiDataCollectHandler.h"
#include "handlers/KJSApiThemeHandler.h"

#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPaneContainer.h"
#include "host/ui/HostMessageDialog.h"
#include "host/ui/HostSkin.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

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

struct Argument
{
    Kind kind;
    const char* text = "";
    int number = 0;
};

struct AllocationCase
{
    const char* name;
    std::vector<Argument> arguments;
};

void PrintTo(const AllocationCase& c, std::ostream* os)
{
    *os << c.name << " with " << c.arguments.size();
}

// Restores the allocator when a check fails half-way.
struct AllocationBudget
{
    // The argument is how many string allocations may still succeed before one fails; 0 fails the
    // very first, and -1 lets all of them succeed.
    explicit AllocationBudget(int successes) { platform::failStringAllocationsAfter(successes); }
    ~AllocationBudget() { platform::failStringAllocationsAfter(-1); }
};

// Each parameter is one call with its arguments. callAndRecord turns a run into a list of lines,
// status first and result last, so that two runs can be compared as a whole; the other helpers
// build such a record, alter it to an outcome that is also accepted, or reset the state between
// runs.
class FailedAllocation : public HandlerTest, public ::testing::WithParamInterface<AllocationCase>
{
protected:
    void SetUp() override
    {
        // The services are linked and the user is signed in for every run, so that runs differ by
        // the failing allocation and not by a missing service.
        application().skinObject = &skin;
        accountSdk.current = &account;
        account.privilegesObject = &privileges;
        accountService.logined = true;
        host().page(); // the page's extension exists before any call is counted
    }

    void TearDown() override
    {
        // The skin is a member of this fixture, so the application must drop its pointer before
        // the fixture is destroyed.
        application().skinObject = nullptr;
        application().mainWindow = nullptr;
        HandlerTest::TearDown();
    }

    std::vector<HostJsValue> makeArguments(const std::vector<Argument>& arguments)
    {
        std::vector<HostJsValue> values;
        for (const Argument& argument : arguments) {
            if (argument.kind == S)
                values.push_back(FakeHost::str(QString::fromUtf8(argument.text)));
            else if (argument.kind == I)
                values.push_back(FakeHost::num(argument.number));
            else if (argument.kind == B)
                values.push_back(FakeHost::flag(argument.number != 0));
            else
                values.push_back(function());
        }
        return values;
    }

    enum Mode
    {
        Calling,
        NotCalling // what a refused call leaves
    };

    // Makes the arguments as the JS core would, calls, and describes every effect the call had
    // in a fresh main window and settings store, which go before the next call.
    QStringList callAndRecord(Mode mode, int allocationsThatSucceed)
    {
        QTemporaryDir folder;
        settings.registry().setFolder(folder.path());
        HostMainWindow window;
        window.setTaskPaneContainer(new HostTaskPaneContainer(&window));
        auto* tab = new HostCommand(&window);
        tab->setId(QStringLiteral("CT_app_CT_app_x"));
        window.addCommand(tab);
        application().mainWindow = &window;

        fakehost::CallResult answer;
        if (mode == Calling) {
            // The budget is in force while makeArguments builds the arguments as well as during
            // the call. It ends with this block, so reading the effects afterwards is not
            // disturbed by failing allocations.
            AllocationBudget budget(allocationsThatSucceed);
            answer = call(GetParam().name, makeArguments(GetParam().arguments));
        } else {
            // Only the status is filled in. The remaining lines come from the same recording code
            // over untouched surroundings, so a real refusal matches them only if it left nothing
            // behind.
            answer.status = HostJsCallRefused;
        }
        QStringList record = effects(window, *tab);
        record.prepend(QStringLiteral("status %1").arg(answer.status));
        // The result has to stay the last line, because withoutResult replaces the last line of a
        // record.
        record.append(resultOf(answer.value));

        forgetEffects();
        application().mainWindow = nullptr;
        return record;
    }

    // The result expected from a handled call whose own result could not be allocated: a VT_ERROR
    // carrying E_OUTOFMEMORY.
    static HostJsValue outOfMemory()
    {
        VARIANT error;
        VariantInit(&error);
        error.vt = VT_ERROR;
        error.scode = E_OUTOFMEMORY;
        return HostJsValue(error);
    }

    // Works on its own copy, so the caller's record keeps its result; the record must hold at
    // least one line for last() to be valid.
    static QStringList withoutResult(QStringList record)
    {
        record.last() = resultOf(outOfMemory());
        return record;
    }

    static QString resultOf(const HostJsValue& value)
    {
        const VARIANT& v = value.variant();
        // Booleans and integers are read from their own fields, and the type number is printed
        // beside the content. A true boolean gives "result 11 -1" and the integer 7 gives "result
        // 3 7", so equal contents of different types stay apart.
        const QString content = v.vt == VT_BOOL ? QString::number(v.boolVal)
                                : v.vt == VT_I4 ? QString::number(v.lVal)
                                                : value.text();
        return QStringLiteral("result %1 %2").arg(v.vt).arg(content);
    }

    QStringList effects(const HostMainWindow& window, const HostCommand& tab)
    {
        QStringList record;
        for (const auto& event : usageEvents.events) {
            QStringList parameters;
            for (auto p = event.parameters.cbegin(); p != event.parameters.cend(); ++p)
                parameters << p.key() + QLatin1Char('=') + p.value();
            // Sorted so that the order in which the event stores its parameters cannot make two
            // equal runs look different.
            parameters.sort();
            record << QStringLiteral("event ") + event.name + QLatin1Char(' ') +
                          parameters.join(QLatin1Char(','));
        }
        for (const auto& callback : callbacks())
            record << QStringLiteral("callback ") + callback.jsonText;
        record << QStringLiteral("logins %1").arg(accountSdk.logins.size());
        record << QStringLiteral("purchases %1").arg(accountService.purchases.size());
        for (const QUrl& url : urls.opened)
            record << QStringLiteral("url ") + url.toString();
        QFile stored(settings.registry().fileName());
        // A store whose file cannot be opened adds no line at all, so a run that wrote settings
        // differs from one that did not.
        if (stored.open(QIODevice::ReadOnly))
            record << QStringLiteral("settings ") + QString::fromUtf8(stored.readAll());
        record << QStringLiteral("theme subscribed %1")
                      .arg(tessel::KJSApiThemeHandler::instance()->isSubscribed(
                          host().page().context()));
        record << QStringLiteral("app name ") +
                      tessel::KJSApiDataCollectHandler::instance()->appName();
        // Asks whether the property was ever set on the tab, whatever its value; reading a dynamic
        // property that was never set gives an invalid QVariant.
        record << QStringLiteral("tab activated %1").arg(tab.property("activate").isValid());
        QStringList windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget == &window)
                continue;
            QString line = QString::fromLatin1(widget->metaObject()->className());
            // The dialog's texts are recorded too, so a dialog shown with its title or content
            // lost does not pass for a whole call.
            if (auto* box = qobject_cast<HostMessageDialog*>(widget))
                line += QLatin1Char(' ') + box->title() + QLatin1Char('/') + box->content();
            windows << line;
        }
        // The order of topLevelWidgets carries no meaning, so the lines are sorted before they are
        // joined and compared.
        windows.sort();
        record << QStringLiteral("windows ") + windows.join(QLatin1Char(','));
        const HostTaskPaneContainer* panes = window.taskPaneContainer();
        record << QStringLiteral("panes %1 title %2")
                      .arg(panes->items().size())
                      .arg(panes->titleText());
        return record;
    }

    // The handler singletons and the fakes' lists outlive a run, unlike the window and the
    // settings folder. A new effect that is recorded from such lasting state must also be reset
    // here, or it would appear in the next run's record.
    void forgetEffects()
    {
        tessel::KJSApiThemeHandler::instance()->offThemeChange(host().page().context());
        tessel::KJSApiDataCollectHandler::instance()->setAppName(QString());
        usageEvents.events.clear();
        callbacks().clear();
        accountSdk.logins.clear();
        accountService.purchases.clear();
        urls.opened.clear();
        closeWindows();
    }

    HostSkin skin;
    handlerfakes::FakeAccount account;
    handlerfakes::FakePrivileges privileges{{QStringLiteral("12")}};
    ScriptedBrowserBackend browsers;
};

// One run warms up, a second gives the whole record and the number of allocations, and a third
// without a call gives the record of a refusal. Then the call is repeated once per allocation:
// with 3 of them, n is 0, 1 and 2, so the first failure moves from the first to the third. With
// none, the loop does not run.
TEST_P(FailedAllocation, RefusesTheCallOrDoesAllOfIt)
{
    callAndRecord(Calling, -1); // what is made once per process is made before counting
    // The count is taken around all of callAndRecord, so strings allocated outside the budget are
    // included. An n beyond what the call itself needs lets it finish normally, and its record
    // then has to be the whole one.
    const long before = platform::stringAllocationCount();
    const QStringList whole = callAndRecord(Calling, -1);
    const int allocations = int(platform::stringAllocationCount() - before);
    const QStringList refused = callAndRecord(NotCalling, -1);
    // What a handled call may lack are texts that could not be made: its result and what it
    // hands to the page's function.
    QStringList wholeWithoutTexts = whole;
    // Each callback line stays in place and loses only its text, so a callback that is not made,
    // or is made twice, still counts as a difference.
    for (QString& line : wholeWithoutTexts) {
        if (line.startsWith(QLatin1String("callback ")))
            line = QStringLiteral("callback ");
    }
    const QStringList wholeWithoutResult = withoutResult(whole);
    // Read after the reference runs, so strings they leave alive for good are not taken for leaks;
    // the failing runs together must add none.
    const long liveStrings = platform::liveStringCount();

    for (int n = 0; n < allocations; ++n) {
        const QStringList record = callAndRecord(Calling, n);
        // Five outcomes are accepted: a clean refusal, the whole call, and the whole call without
        // its result, its callback texts or both. A half-done call, such as one with a window
        // opened but its usage event missing, matches none of them.
        const bool refusedOrWhole = record == refused || record == whole ||
                                    record == wholeWithoutResult || record == wholeWithoutTexts ||
                                    record == withoutResult(wholeWithoutTexts);
        EXPECT_TRUE(refusedOrWhole)
            << "allocation " << n << " of " << allocations << " failing:\n  "
            << record.join(QStringLiteral("\n  ")).toStdString() << "\nwhole call:\n  "
            << whole.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_EQ(platform::liveStringCount(), liveStrings);
}

// A new entry needs arguments that its call accepts. Otherwise the whole run is itself a refusal,
// and the comparison says nothing about work left half done.
INSTANTIATE_TEST_SUITE_P(
    AllEntries, FailedAllocation,
    ::testing::Values(
        AllocationCase{"test", {}}, AllocationCase{"getColor", {}},
        AllocationCase{"calculateFormula", {{S, "1+1"}}},
        AllocationCase{"getAppStatus", {{S, "CT_app_x"}}},
        AllocationCase{"getAppStatus", {{I, "", 12}}}, // converted to text
        AllocationCase{"runApp", {{S, "CT_app_x"}}},
        AllocationCase{"runAppByCallChain", {{B, "", 1}}},
        AllocationCase{"msgBox", {{I, "", 300}, {I, "", 200}, {S, "T"}, {S, "C"}, {S, "OK"}}},
        AllocationCase{"readRegInt", {{S, "group"}, {S, "key"}, {I, "", 5}}},
        AllocationCase{"writeRegInt", {{S, "group"}, {S, "key"}, {I, "", 7}}},
        AllocationCase{"getUserId", {}}, AllocationCase{"isLogin", {}},
        AllocationCase{"login", {{S, "src"}, {B, "", 1}}}, AllocationCase{"isVip", {{F}}},
        AllocationCase{"getPurchaseSkuInfo", {{F}}},
        AllocationCase{"buyVaroVip", {{S, "a"}, {S, "b"}, {S, "c"}}},
        AllocationCase{"buyPlimVip", {{S, "a"}, {S, "b"}, {S, "c"}}},
        AllocationCase{"getSystemInfo", {{F}}}, AllocationCase{"onThemeChange", {{F}}},
        AllocationCase{"offThemeChange", {}},
        AllocationCase{"openWebUrl", {{S, "https://site.example/"}}},
        AllocationCase{
            "showDialog",
            {{S, "https://dialog.example/"}, {S, "Title"}, {I, "", 400}, {I, "", 300}, {B, "", 0}}},
        AllocationCase{"hideDialog", {}}, AllocationCase{"reshowDialog", {}},
        AllocationCase{"showTaskPane", {{S, "https://pane.example/"}, {S, "Tools"}}},
        AllocationCase{"dataCollect", {{S, "page_event"}, {S, "{\"k\":\"v\"}"}}},
        AllocationCase{"closeRibbon", {{S, "x"}}}, AllocationCase{"feedback", {{S, "p"}}},
        AllocationCase{"setAppName", {{S, "app"}}}));

} // namespace
