// The pane content's pages: which page is in front after each sequence of browser notifications,
// its flags, the usage events it posts and the loads it asks the browser for.

#include "FakeHost.h"
#include "FakeUsageEvents.h"
#include "ScriptedBrowserBackend.h"
#include "WidgetLeakCheck.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KJSApiBrowserWidget.h"
#include "taskpane/KTaskPaneWidget.h"

#include "host/ui/HostDrawHelper.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <set>
#include <vector>

using fakehost::FakeHost;
using tessel::KTaskPaneWidget;

namespace {

const QString kUrl = QStringLiteral("https://pane.example/app");
const QString kOtherUrl = QStringLiteral("https://pane.example/other");
const QString kFileUrl = QStringLiteral("file:///tmp/tessel-pane.html");
// Added to the current view's id, to name a browser that is not the current one.
constexpr int kForeignIdOffset = 1000;

// What a table row can do to the pane. Steps without a case of their own in run() are taken as
// reports of the current browser, so a new step of another kind needs a case there. CrashOld and
// CloseOld work only after a Crash or Close and before the next Flush.
enum class Step
{
    SetUrl,
    SetOtherUrl,
    SetFileUrl,
    SetEmptyUrl,
    SetBlankUrl, // only white space
    Finish,
    Error,
    Crash,
    Close,
    CrashOld, // the browser torn down last reports again
    CloseOld,
    ForeignFinish, // the current browser's handler hears of another browser id
    ForeignError,
    ForeignCrash,
    ForeignClose,
    Retry,     // the user activates the reload link
    FireTimer, // the pending 300 ms reload comes due
    Flush,     // the deferred deletions run
};

enum class Page
{
    None,
    Loading,
    Browser,
    Error,
};

// Pages are compared as text, so a failed row prints readable names. The final return is reached
// only by a value outside the enum.
const char* pageName(Page page)
{
    switch (page) {
    case Page::None:
        return "none";
    case Page::Loading:
        return "loading";
    case Page::Browser:
        return "browser";
    case Page::Error:
        return "error";
    }
    return "?";
}

// How the pane ends after the steps: every load the browsers were asked for in order and how many
// browsers those went to (loadsIn, loadsNothing), the "data1" of each "vas_taskpane_loaderro" it
// posted, and its flags: load failed, crash count, render terminated, crash error page shown,
// reload pending, loading page spinning. Unnamed flags are off.
struct Ends
{
    bool loadFailed = false;
    bool crashErrorShown = false;
    int crashCount = 0;
    bool renderTerminated = false;
    std::vector<const char*> events;
    std::vector<QString> loads;
    int loadingBrowsers = 0;
    bool reloadPending = false;
    bool spinning = false;

    // Replaces the whole list, so a row names all its events in one call, in the order they were
    // posted.
    Ends& posts(std::vector<const char*> data1)
    {
        events = std::move(data1);
        return *this;
    }
    Ends& crashes(int count)
    {
        crashCount = count;
        return *this;
    }
    Ends& failed() { return set(&Ends::loadFailed); }
    Ends& crashPage() { return set(&Ends::crashErrorShown); }
    Ends& terminated() { return set(&Ends::renderTerminated); }
    Ends& pending() { return set(&Ends::reloadPending); }
    Ends& spins() { return set(&Ends::spinning); }

private:
    // Takes a pointer to the member, so each named flag above is a single line.
    Ends& set(bool Ends::*flag)
    {
        this->*flag = true;
        return *this;
    }
};

// The two numbers are independent: three URLs in two browsers means that one browser loaded twice,
// as when a new URL goes to a browser that is still alive.
Ends loadsIn(int browsers, std::vector<QString> urls)
{
    Ends ends;
    ends.loadingBrowsers = browsers;
    ends.loads = std::move(urls);
    return ends;
}

Ends loadsNothing()
{
    return Ends();
}

// steps and pages run in parallel and need the same length. A missing page makes the comparison at
// the end of the test fail.
struct StateCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<Page> pages; // the page in front after each step
    Ends ends;
};

// googletest finds this through the argument's namespace and prints the row's name in place of its
// raw bytes.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

// Drives one pane that is never shown unless a test shows it. run() turns a Step into a call on
// the pane, a report from a scripted browser, or an event that would otherwise need a user or a
// wait. The helpers below it read back what the pane and the fakes recorded.
class TaskPaneWidgetFixture : public WidgetLeakCheck
{
protected:
    void SetUp() override { pane = std::make_unique<KTaskPaneWidget>(); }
    void TearDown() override
    {
        // The order matters: browsers that the pane gave up are deleted later through the event
        // loop, so the pending deletions must run before the views are counted. Otherwise a view
        // merely waiting for deletion would count as a leak.
        pane.reset();
        flushDeferredDeletes();
        EXPECT_EQ(backend.liveViewCount(), 0) << "browser views outlived their pane";
        WidgetLeakCheck::TearDown();
    }

    // Identifies the front page by comparing pointers. The pane's accessors may return null for a
    // page that doesn't exist, but current is not null by then, so a missing page cannot match.
    Page currentPage() const
    {
        QWidget* current = pane ? pane->currentPage() : nullptr;
        if (!current)
            return Page::None;
        if (current == pane->loadingWidget())
            return Page::Loading;
        if (current == pane->errorWidget())
            return Page::Error;
        if (current == pane->browserWidget())
            return Page::Browser;
        // Recorded as a failure of its own, because None alone would look like an empty pane.
        ADD_FAILURE() << "an unknown page is in front";
        return Page::None;
    }

    // Asks the pane each time, since a crash or a close makes it drop the browser and a later load
    // brings another. A view kept from an earlier step could be the wrong one or already deleted.
    ScriptedBrowserView* currentView() const
    {
        tessel::KJSApiBrowserWidget* browser = pane->browserWidget();
        return browser ? backend.view(browser->browserViewId()) : nullptr;
    }

    void run(Step step, std::size_t index)
    {
        SCOPED_TRACE(testing::Message() << "step " << index);
        switch (step) {
        case Step::SetUrl:
            pane->setUrl(kUrl);
            return;
        case Step::SetOtherUrl:
            pane->setUrl(kOtherUrl);
            return;
        case Step::SetFileUrl:
            pane->setUrl(kFileUrl);
            return;
        case Step::SetEmptyUrl:
            pane->setUrl(QString());
            return;
        case Step::SetBlankUrl:
            pane->setUrl(QStringLiteral(" \t\n"));
            return;
        case Step::Retry:
            activateReloadLink();
            return;
        case Step::FireTimer:
            fireReloadTimer();
            return;
        case Step::Flush:
            flushDeferredDeletes();
            return;
        // These two reach the browser that last crashed or closed, which the pane no longer
        // returns, so they cannot go through currentView().
        case Step::CrashOld:
        case Step::CloseOld:
            reportFromOldView(step);
            return;
        default:
            reportFromCurrentView(step);
            return;
        }
    }

    void reportFromCurrentView(Step step)
    {
        ScriptedBrowserView* view = currentView();
        ASSERT_NE(view, nullptr) << "no browser view to report from";
        // Both ids are read before the report, because the report can make the pane drop this
        // browser.
        const int id = view->id();
        const int foreign = id + kForeignIdOffset;
        // Only these two reports tear the browser down. Its id is kept so that CrashOld and
        // CloseOld can find it afterwards. The foreign variants leave it alone, as they must not
        // cost the pane its browser.
        if (step == Step::Crash || step == Step::Close)
            lastReportingViewId = id;
        switch (step) {
        case Step::Finish:
            view->finishLoad();
            break;
        case Step::Error:
            view->failLoad();
            break;
        case Step::Crash:
            view->terminateRenderProcess();
            break;
        case Step::Close:
            view->closeBrowser();
            break;
        case Step::ForeignFinish:
            // The report still arrives through the current browser's own handler, and only the id
            // differs. The row therefore tests the comparison of ids, not whether the signal gets
            // through.
            ScriptedBrowserBackend::reportLoadFinishedAs(view, foreign);
            break;
        case Step::ForeignError:
            ScriptedBrowserBackend::reportLoadErrorAs(view, foreign);
            break;
        case Step::ForeignCrash:
            ScriptedBrowserBackend::reportRenderProcessTerminatedAs(view, foreign);
            break;
        case Step::ForeignClose:
            ScriptedBrowserBackend::reportBrowserClosedAs(view, foreign);
            break;
        default:
            FAIL() << "not a report";
        }
    }

    void reportFromOldView(Step step)
    {
        // The torn-down view exists only until the deferred deletions run, so a row must not put a
        // Flush between the crash and this step.
        ScriptedBrowserView* old = backend.view(lastReportingViewId);
        ASSERT_NE(old, nullptr) << "the torn-down browser is already gone";
        if (step == Step::CrashOld)
            old->terminateRenderProcess();
        else
            old->closeBrowser();
    }

    // Emits the label's signal by name, as a click on the link would, with the link target as its
    // argument. The direct connection makes the pane's reaction complete before the call returns.
    void activateReloadLink()
    {
        ASSERT_NE(pane->errorWidget(), nullptr);
        auto* link = pane->errorWidget()->findChild<QLabel*>(QStringLiteral("linkLabel"));
        ASSERT_NE(link, nullptr);
        QMetaObject::invokeMethod(link, "linkActivated", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("BrowserWidgetReLoad")));
    }

    // Brings the delayed reload due at once: its timer is checked, stopped and fired.
    void fireReloadTimer()
    {
        QTimer* timer = pane->reloadTimer();
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isActive()) << "no reload is pending";
        EXPECT_EQ(timer->interval(), 300);
        EXPECT_TRUE(timer->isSingleShot());
        // Stopped before it is fired, as a real single-shot timer is already inactive when its
        // timeout arrives. Left running, it would go on counting as a pending reload and could
        // fire a second time.
        timer->stop();
        // QTimer::timeout cannot be emitted from outside the class, so it is invoked by name
        // through the meta-object.
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    }

    // Also checks that each posted event bears this name and has three parameters, so an
    // unexpected event fails the test even when its "data1" would fit.
    std::vector<QString> data1Values(const char* eventName) const
    {
        std::vector<QString> values;
        for (const fakehost::PostedEvent& event : usageEvents.events) {
            EXPECT_EQ(event.name, QString::fromLatin1(eventName));
            EXPECT_EQ(event.parameters.size(), 3);
            values.push_back(event.parameters.value(QStringLiteral("data1")));
        }
        return values;
    }

    // In the order they were requested, with repeats kept: a reload of the same address shows up
    // as a second entry.
    std::vector<QString> loads() const
    {
        std::vector<QString> urls;
        for (const auto& entry : backend.loadLog())
            urls.push_back(entry.second);
        return urls;
    }

    // Counts distinct browser ids, not loads. A retry after a load error stays in the same browser
    // and gives 1 for two loads, while the reload after a crash gives 2.
    int loadingBrowsers() const
    {
        std::set<int> ids;
        for (const auto& entry : backend.loadLog())
            ids.insert(entry.first);
        return int(ids.size());
    }

    FakeHost host;
    fakehost::FakeUsageEvents usageEvents;
    ScriptedBrowserBackend backend;
    // Declared after the fakes and so destroyed before them, should it still exist then.
    std::unique_ptr<KTaskPaneWidget> pane;
    // No browser has crashed or closed yet.
    int lastReportingViewId = -1;
};

class TaskPaneWidgetStates : public TaskPaneWidgetFixture,
                             public testing::WithParamInterface<StateCase>
{};

using S = Step;
using P = Page;

// Each row on one line: the steps, the page in front after each step, and how the pane ends.
// clang-format off
const StateCase kStateCases[] = {
    {"LoadsNormally", {S::SetUrl, S::Finish}, {P::Loading, P::Browser}, loadsIn(1, {kUrl})},
    {"ShowsTheLoadingPageUntilTheLoadFinishes", {S::SetUrl}, {P::Loading}, loadsIn(1, {kUrl}).spins()},
    {"LocalFileNeverShowsTheLoadingPage", {S::SetFileUrl}, {P::Browser}, loadsNothing()},
    {"LoadErrorShowsTheFailurePage", {S::SetUrl, S::Finish, S::Error}, {P::Loading, P::Browser, P::Error}, loadsIn(1, {kUrl}).posts({"load_erro"}).failed()},
    {"LoadFinishedAfterAnErrorKeepsTheFailurePage", {S::SetUrl, S::Finish, S::Error, S::Finish}, {P::Loading, P::Browser, P::Error, P::Error}, loadsIn(1, {kUrl}).posts({"load_erro"}).failed()},
    {"FirstCrashShowsLoadingAndWaitsForTheReload", {S::SetUrl, S::Finish, S::Crash}, {P::Loading, P::Browser, P::Loading}, loadsIn(1, {kUrl}).posts({"cef_erro"}).crashes(1).terminated().pending().spins()},
    {"FirstCrashLoadsAgainInANewBrowser", {S::SetUrl, S::Finish, S::Crash, S::FireTimer}, {P::Loading, P::Browser, P::Loading, P::Loading}, loadsIn(2, {kUrl, kUrl}).posts({"cef_erro"}).crashes(1).terminated().spins()},
    {"ReloadedPageComesToTheFrontWhenItFinishes", {S::SetUrl, S::Finish, S::Crash, S::FireTimer, S::Finish, S::Flush}, {P::Loading, P::Browser, P::Loading, P::Loading, P::Browser, P::Browser}, loadsIn(2, {kUrl, kUrl}).posts({"cef_erro"}).crashes(1)},
    {"SecondCrashShowsTheFailurePageAtOnce", {S::SetUrl, S::Finish, S::Crash, S::FireTimer, S::Finish, S::Crash}, {P::Loading, P::Browser, P::Loading, P::Loading, P::Browser, P::Error}, loadsIn(2, {kUrl, kUrl}).posts({"cef_erro", "cef_erro"}).crashes(2).terminated().crashPage()},
    {"SecondCrashAfterANewUrlShowsTheFailurePage", {S::SetUrl, S::Finish, S::Crash, S::FireTimer, S::Finish, S::SetOtherUrl, S::Finish, S::Crash}, {P::Loading, P::Browser, P::Loading, P::Loading, P::Browser, P::Loading, P::Browser, P::Error}, loadsIn(2, {kUrl, kUrl, kOtherUrl}).posts({"cef_erro", "cef_erro"}).crashes(2).terminated().crashPage()},
    {"RetryShowsLoadingAndWaitsForTheReload", {S::SetUrl, S::Finish, S::Error, S::Retry}, {P::Loading, P::Browser, P::Error, P::Loading}, loadsIn(1, {kUrl}).posts({"load_erro"}).pending().spins()},
    {"RetryLoadsTheSameUrlAfterTheDelay", {S::SetUrl, S::Finish, S::Error, S::Retry, S::FireTimer, S::Finish}, {P::Loading, P::Browser, P::Error, P::Loading, P::Loading, P::Browser}, loadsIn(1, {kUrl, kUrl}).posts({"load_erro"})},
    {"RetryAfterTheSecondCrashLoadsInANewBrowser", {S::SetUrl, S::Finish, S::Crash, S::FireTimer, S::Finish, S::Crash, S::Retry, S::FireTimer, S::Finish, S::Flush}, {P::Loading, P::Browser, P::Loading, P::Loading, P::Browser, P::Error, P::Loading, P::Loading, P::Browser, P::Browser}, loadsIn(3, {kUrl, kUrl, kUrl}).posts({"cef_erro", "cef_erro"}).crashes(2)},
    {"BrowserCloseShowsTheFailurePage", {S::SetUrl, S::Finish, S::Close, S::Flush}, {P::Loading, P::Browser, P::Error, P::Error}, loadsIn(1, {kUrl}).failed()},
    {"BrowserCloseRightAfterACrashIsIgnored", {S::SetUrl, S::Finish, S::Crash, S::CloseOld}, {P::Loading, P::Browser, P::Loading, P::Loading}, loadsIn(1, {kUrl}).posts({"cef_erro"}).crashes(1).terminated().pending().spins()},
    {"CrashWhileTheReloadIsPendingIsIgnored", {S::SetUrl, S::Finish, S::Crash, S::CrashOld, S::FireTimer, S::Finish, S::Flush}, {P::Loading, P::Browser, P::Loading, P::Loading, P::Loading, P::Browser, P::Browser}, loadsIn(2, {kUrl, kUrl}).posts({"cef_erro"}).crashes(1)},
    {"NotificationsOfOtherBrowsersAreIgnored", {S::SetUrl, S::Finish, S::ForeignError, S::ForeignCrash, S::ForeignClose, S::ForeignFinish}, {P::Loading, P::Browser, P::Browser, P::Browser, P::Browser, P::Browser}, loadsIn(1, {kUrl})},
    {"FailuresBeforeTheFirstFinishAreNotForwarded", {S::SetUrl, S::Error, S::Crash, S::Close}, {P::Loading, P::Loading, P::Loading, P::Loading}, loadsIn(1, {kUrl}).spins()},
    {"ANewUrlRecoversFromTheFailurePage", {S::SetUrl, S::Finish, S::Error, S::SetOtherUrl, S::Finish}, {P::Loading, P::Browser, P::Error, P::Loading, P::Browser}, loadsIn(1, {kUrl, kOtherUrl}).posts({"load_erro"})},
    {"AnEmptyUrlEndsOnTheFailurePageAtOnce", {S::SetEmptyUrl}, {P::Error}, loadsNothing().posts({"load_erro"}).failed()},
    {"ABlankUrlEndsOnTheFailurePageAtOnce", {S::SetBlankUrl}, {P::Error}, loadsNothing().posts({"load_erro"}).failed()},
    {"RetryOfAnEmptyUrlFailsAgainAfterTheDelay", {S::SetEmptyUrl, S::Retry, S::FireTimer, S::Flush}, {P::Error, P::Loading, P::Error, P::Error}, loadsNothing().posts({"load_erro", "load_erro"}).failed()},
    {"AnEmptyUrlAfterAPageEndsOnTheFailurePage", {S::SetUrl, S::Finish, S::SetEmptyUrl, S::Flush}, {P::Loading, P::Browser, P::Error, P::Error}, loadsIn(1, {kUrl}).posts({"load_erro"}).failed()},
    {"ANewUrlAfterAnEmptyOneLoads", {S::SetEmptyUrl, S::SetUrl, S::Finish}, {P::Error, P::Loading, P::Browser}, loadsIn(1, {kUrl}).posts({"load_erro"})},
    {"ANewUrlAfterACloseLoadsInANewBrowser", {S::SetUrl, S::Finish, S::Close, S::Flush, S::SetOtherUrl, S::Finish}, {P::Loading, P::Browser, P::Error, P::Error, P::Loading, P::Browser}, loadsIn(2, {kUrl, kOtherUrl})},
};
// clang-format on

} // namespace

// A traced row, SecondCrashShowsTheFailurePageAtOnce: the first crash puts up the loading page and
// starts the timer, and firing it loads the URL in a second browser. Once that has finished, the
// next crash raises the count to 2. The pane then goes straight to the failure page with no reload
// pending, so the row ends with two loads, two browsers and two events.
TEST_P(TaskPaneWidgetStates, EndsOnThePageFlagsEventsAndLoadsOfTheTable)
{
    const StateCase& c = GetParam();
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        run(c.steps[i], i);
        // A failed ASSERT in a helper only returns from that helper. Without this check the later
        // steps would run on a pane in the wrong state.
        if (HasFatalFailure())
            return;
        pages.push_back(pageName(currentPage()));
    }
    std::vector<std::string> expectedPages;
    for (Page page : c.pages)
        expectedPages.push_back(pageName(page));
    // Compared as a whole after the last step, so a failure prints the complete path through the
    // pages and not just the first difference.
    EXPECT_EQ(pages, expectedPages);
    const Ends& ends = c.ends;
    EXPECT_EQ(pane->isLoadFailed(), ends.loadFailed);
    EXPECT_EQ(pane->isCrashErrorShown(), ends.crashErrorShown);
    EXPECT_EQ(pane->renderCrashCount(), ends.crashCount);
    EXPECT_EQ(pane->isRenderTerminated(), ends.renderTerminated);
    std::vector<QString> expectedEvents;
    for (const char* value : ends.events)
        expectedEvents.push_back(QString::fromLatin1(value));
    EXPECT_EQ(data1Values("vas_taskpane_loaderro"), expectedEvents);
    EXPECT_EQ(loads(), ends.loads);
    EXPECT_EQ(loadingBrowsers(), ends.loadingBrowsers);
    // The timer can be read in rows that never wait for a reload too. It is then simply inactive.
    EXPECT_EQ(pane->reloadTimer()->isActive(), ends.reloadPending);
    // A pane that has only shown a local file has no loading page, which counts as not spinning.
    EXPECT_EQ(pane->loadingWidget() && pane->loadingWidget()->isLoading(), ends.spinning);
}

INSTANTIATE_TEST_SUITE_P(Table, TaskPaneWidgetStates, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& row) {
                             // Becomes part of the test's name, so each row needs a unique name
                             // made of letters and digits.
                             return std::string(row.param.name);
                         });

using TaskPaneWidgetTest = TaskPaneWidgetFixture;

TEST_F(TaskPaneWidgetTest, StartsEmptyAndNamesItsStatusPagesForTheTheme)
{
    EXPECT_EQ(pane->currentPage(), nullptr);
    EXPECT_EQ(pane->url(), QString());
    EXPECT_EQ(pane->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(pane->layout()->spacing(), 0);
    pane->setUrl(kUrl);
    // The load has to finish first, or the error that brings in the failure page would not reach
    // the pane.
    currentView()->finishLoad();
    currentView()->failLoad();
    EXPECT_EQ(HostDrawHelper::themeClassName(pane->loadingWidget(), QString(), QString()),
              QStringLiteral("TaskPaneLoadingWidget"));
    EXPECT_EQ(HostDrawHelper::themeClassName(pane->errorWidget(), QString(), QString()),
              QStringLiteral("TaskPaneErrorWidget"));
    // With an expanding policy and a layout without margins or spacing, the browser takes up the
    // whole pane.
    EXPECT_EQ(pane->browserWidget()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(pane->browserWidget()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST_F(TaskPaneWidgetTest, LocalFileLoadsOnceTheBrowserIsShown)
{
    pane->setUrl(kFileUrl);
    // The browser page is in front at once, but the file is not requested until the pane is shown.
    // The table's local file row never shows its pane, which is why it expects no loads.
    EXPECT_TRUE(loads().empty());
    pane->show();
    EXPECT_EQ(loads(), std::vector<QString>{kFileUrl});
    EXPECT_EQ(pane->loadingWidget(), nullptr);
}

TEST_F(TaskPaneWidgetTest, SetUrlAlwaysLoadsAgainAndKeepsTheCrashCount)
{
    pane->setUrl(kUrl);
    currentView()->finishLoad();
    currentView()->terminateRenderProcess();
    // The same URL loads at once here, even with a reload pending. Skipping a repeated URL is the
    // manager's doing, not the pane's.
    pane->setUrl(kUrl);
    EXPECT_EQ(loads(), (std::vector<QString>{kUrl, kUrl}));
    EXPECT_FALSE(pane->isRenderTerminated());
    // The count outlives the new load while the terminated flag is cleared. One more crash would
    // therefore be the second and lead to the failure page instead of another automatic reload.
    EXPECT_EQ(pane->renderCrashCount(), 1);
}

TEST_F(TaskPaneWidgetTest, TakesAnyUrlTextAsItIs)
{
    // Only the empty text counts as nothing to load here. A single NUL is one character and
    // neither empty nor white space, so it is loaded. "FILE:" in capitals is not taken for a local
    // file, so the loading page appears as it does for a web address.
    const struct
    {
        QString url;
        bool loaded; // an empty URL gives the browser nothing to load: the failure page
    } cases[] = {{QString(), false},
                 {QStringLiteral("not a url"), true},
                 {QStringLiteral("javascript:alert(1)"), true},
                 {QString(QChar(0)), true},
                 {QStringLiteral("https://pane.example/") + QString(1 << 20, 'a'), true},
                 {QStringLiteral("FILE:///tmp/upper-case-is-no-local-file"), true}};
    for (const auto& c : cases) {
        // One pane goes through all rows, so each row checks how many loads it added. The first
        // row leaves the failure page up, and the second shows that the pane recovers from it.
        const std::size_t loadsBefore = loads().size();
        pane->setUrl(c.url);
        EXPECT_EQ(pane->url(), c.url);
        EXPECT_EQ(currentPage(), c.loaded ? Page::Loading : Page::Error);
        ASSERT_EQ(loads().size(), loadsBefore + (c.loaded ? 1 : 0));
        if (c.loaded) {
            EXPECT_EQ(loads().back(), c.url);
        }
    }
}

TEST_F(TaskPaneWidgetTest, AnEmptyUrlTakesDownThePageShownBefore)
{
    pane->setUrl(kUrl);
    currentView()->finishLoad();
    ASSERT_EQ(backend.liveViewCount(), 1);
    pane->setUrl(QString());
    // The browser is dropped at once but deleted through the event loop, so its view disappears
    // only after this.
    flushDeferredDeletes();
    EXPECT_EQ(pane->browserWidget(), nullptr);
    EXPECT_EQ(backend.liveViewCount(), 0) << "the last page lives on behind the failure page";
}

TEST_F(TaskPaneWidgetTest, HostDeletingThePaneWhileTheReloadIsPendingEndsTheReload)
{
    pane->setUrl(kUrl);
    currentView()->finishLoad();
    currentView()->terminateRenderProcess();
    QPointer<QTimer> timer = pane->reloadTimer();
    ASSERT_TRUE(timer && timer->isActive());
    pane.reset();
    // The timer dies with the pane, so no timeout can arrive at a deleted object.
    EXPECT_TRUE(timer.isNull());
    flushDeferredDeletes();
    EXPECT_EQ(backend.liveViewCount(), 0);
    // Only the first load is in the log: the pending reload was never carried out.
    EXPECT_EQ(backend.loadLog().size(), 1u);
}

// The host deletes the pane from inside each notification of its browser.
class TaskPaneWidgetDeletedDuringNotification : public TaskPaneWidgetFixture,
                                                public testing::WithParamInterface<Step>
{};

// The pane's destructor runs while its browser is still emitting a signal. When control returns
// through that signal, neither the browser nor the pane's handlers may use the pane any more.
TEST_P(TaskPaneWidgetDeletedDuringNotification, LeavesNothingBehind)
{
    pane->setUrl(kUrl);
    // Finished once beforehand, because errors, crashes and closes are forwarded only after a
    // first finish.
    currentView()->finishLoad();
    tessel::KJSApiBrowserWidget* browser = pane->browserWidget();
    QPointer<KTaskPaneWidget> guarded(pane.get());
    // The guard becomes null with the pane, so if one report raises a second of these signals,
    // nothing is deleted twice.
    auto deletePane = [this, guarded] {
        if (guarded)
            pane.reset();
    };
    // Connected without a receiver object, so the lambda runs directly inside the emission. A
    // queued deletion would come after the notification and miss the case under test.
    QObject::connect(browser, &tessel::KJSApiBrowserWidget::loadFinish, deletePane);
    QObject::connect(browser, &tessel::KJSApiBrowserWidget::loadError, deletePane);
    QObject::connect(browser, &tessel::KJSApiBrowserWidget::renderProcessTerminated, deletePane);
    QObject::connect(browser, &tessel::KJSApiBrowserWidget::browserClose, deletePane);
    run(GetParam(), 0);
    EXPECT_TRUE(guarded.isNull());
    flushDeferredDeletes();
    EXPECT_EQ(backend.liveViewCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Notifications, TaskPaneWidgetDeletedDuringNotification,
                         testing::Values(Step::Finish, Step::Error, Step::Crash, Step::Close),
                         [](const testing::TestParamInfo<Step>& row) {
                             switch (row.param) {
                             case Step::Finish:
                                 return std::string("LoadFinished");
                             case Step::Error:
                                 return std::string("LoadError");
                             case Step::Crash:
                                 return std::string("RenderProcessTerminated");
                             // Only Step::Close is left of the four values listed above.
                             default:
                                 return std::string("BrowserClosed");
                             }
                         });
