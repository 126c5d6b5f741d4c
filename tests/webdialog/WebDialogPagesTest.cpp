// The dialog's page area as a state machine: sequences of browser notifications, retries and
// timer expiries against the page in front, the flags, the usage events and the loads.

#include "WebDialogTestSupport.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KJSApiBrowserWidget.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

using tessel::KJSWebDialog;
using Page = KJSWebDialog::Page;

// Plays a list of steps against one dialog and compares where it ends up with the expectations of
// a table row. A step becomes a call on the scripted view behind the dialog's browser widget, a
// signal of the failure page or a direct call of a slot of the dialog, and a delayed reload is
// brought on by a step of its own. The backend's load log and the posted events outlive the
// dialog, so they can be checked even when it has closed. The DialogLifetime tests then cover
// building the content at the first show and the ways a dialog can end.
enum class Step
{
    Finish,      // the current browser finished loading
    Error,       // the current browser failed to load
    Crash,       // the current browser's render process ended
    Close,       // the current browser closed
    StaleCrash,  // the browser torn down by the last crash reports a crash again
    StaleClose,  // ... or that it closed
    UnknownId,   // the current browser's handler hears of a browser that is not its own
    Retry,       // the user activated the reload link
    FireReload,  // the 300 ms of a delayed reload are over
    CrashSignal, // the browser widget's crash signal, whatever browser it came from
    CloseSignal, // the browser widget's close signal
};

struct PageCase
{
    const char* name;
    const char* url;
    std::vector<Step> steps;
    // Page in front after the last step; not checked in a row that expects the dialog to be
    // closed.
    Page page;
    bool loadFailed;
    // Set for a failure page caused by crashes; loadFailed stands for one caused by a failed load
    // or a URL with nothing in it.
    bool crashErrorShown;
    // Stays true through the delayed reload and is cleared when a later load finishes.
    bool renderTerminated;
    // Grows over the whole life of the dialog. Neither a finished load nor a retry resets it, so a
    // crash after a retry can be number 3.
    int crashCount;
    QStringList errors; // "data1" of each posted event
    int loads;          // URL loads across all browsers
    bool reloadPending;
    bool animating;
    // Rows that leave this out expect the dialog to live on. When it is true, only the events, the
    // loads and the disappearance are checked.
    bool closed = false;
};

void PrintTo(const PageCase& value, std::ostream* out)
{
    *out << value.name;
}

class DialogPages : public WebDialogFixture, public ::testing::WithParamInterface<PageCase>
{
protected:
    // The cast relies on the scripted backend having made the view. Without a view the test is
    // marked as failed and null is returned, so callers test the result before using it.
    ScriptedBrowserView* currentView(KJSWebDialog& dialog)
    {
        tessel::KJSApiBrowserWidget* browser = dialog.browserWidget();
        auto* view = browser ? static_cast<ScriptedBrowserView*>(browser->browserView()) : nullptr;
        EXPECT_NE(view, nullptr) << "the step needs a browser view";
        return view;
    }

    void run(KJSWebDialog& dialog, Step step)
    {
        switch (step) {
        case Step::Finish:
            if (ScriptedBrowserView* view = currentView(dialog))
                view->finishLoad();
            break;
        case Step::Error:
            if (ScriptedBrowserView* view = currentView(dialog))
                view->failLoad();
            break;
        case Step::Crash:
            if (ScriptedBrowserView* view = currentView(dialog)) {
                // Saved before the crash is reported, because the dialog reacts to the report by
                // dropping this browser; afterwards the view could no longer be reached through
                // it.
                crashedView = view;
                view->terminateRenderProcess();
            }
            break;
        case Step::Close:
            if (ScriptedBrowserView* view = currentView(dialog))
                view->closeBrowser();
            break;
        case Step::StaleCrash:
            // The old view lives until deferred deletions run, so the stale steps must follow the
            // crash before anything flushes them.
            ASSERT_TRUE(crashedView) << "the torn-down browser is already gone";
            crashedView->terminateRenderProcess();
            break;
        case Step::StaleClose:
            ASSERT_TRUE(crashedView) << "the torn-down browser is already gone";
            crashedView->closeBrowser();
            break;
        case Step::UnknownId:
            if (ScriptedBrowserView* view = currentView(dialog)) {
                // Neither the view's own id plus 1000 nor -1 is the id of this browser, so its
                // handler has to ignore all three reports.
                ScriptedBrowserBackend::reportLoadErrorAs(view, view->id() + 1000);
                ScriptedBrowserBackend::reportRenderProcessTerminatedAs(view, view->id() + 1000);
                ScriptedBrowserBackend::reportBrowserClosedAs(view, -1);
            }
            break;
        case Step::Retry:
            // A retry needs the failure page to have been built, so this step must come after one
            // that leads there, or start from a blank URL.
            ASSERT_TRUE(dialog.errorWidget());
            emit dialog.errorWidget()->errorWidgetRetry();
            break;
        case Step::FireReload:
            fireReload(dialog);
            break;
        case Step::CrashSignal:
            // Calls the slot by name, past the browser widget and its check of ids. The name is
            // looked up at run time, so renaming the slot would not break the build here.
            QMetaObject::invokeMethod(&dialog, "onRenderProcessTerminated");
            break;
        case Step::CloseSignal:
            QMetaObject::invokeMethod(&dialog, "onBrowserClose");
            break;
        }
    }

    // Turns null by itself once the old view is deleted, which is what the stale steps check.
    QPointer<ScriptedBrowserView> crashedView;
};

// In SecondCrashShowsTheFailurePage the first crash leaves the count at 1 and a reload pending,
// and firing it makes load number 2. The finish then clears renderTerminated, and the second crash
// raises the count to 2 and shows the failure page with no further reload, so loads stays at 2.
TEST_P(DialogPages, StepsLeadToTheExpectedPage)
{
    const PageCase& c = GetParam();
    // Held by a QPointer because a step may end the dialog, and the checks must notice that
    // without touching a deleted object.
    QPointer<KJSWebDialog> dialog = dialogHandler()->showDialog(
        QString::fromLatin1(c.url), QStringLiteral("Title"), 500, 300, false);
    ASSERT_TRUE(dialog);
    for (Step step : c.steps) {
        ASSERT_TRUE(dialog) << "the dialog went before the last step";
        run(*dialog, step);
    }
    // Removes closed dialogs and torn-down browsers, so that the checks for null and for live
    // views below see the settled state.
    flushDeferredDeletes();
    EXPECT_EQ(dialogErrors(), c.errors);
    EXPECT_EQ(int(backend.loadLog().size()), c.loads);
    if (c.closed) {
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
        return;
    }
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentPage(), c.page);
    EXPECT_EQ(dialog->isLoadFailed(), c.loadFailed);
    EXPECT_EQ(dialog->isCrashErrorShown(), c.crashErrorShown);
    EXPECT_EQ(dialog->isRenderTerminated(), c.renderTerminated);
    EXPECT_EQ(dialog->renderCrashCount(), c.crashCount);
    EXPECT_EQ(dialog->isReloadPending(), c.reloadPending);
    // A loading page that was never built counts as not animating.
    EXPECT_EQ(dialog->loadingWidget() && dialog->loadingWidget()->isLoading(), c.animating);
    // Reloads and retries must ask for the URL the dialog was opened with, unchanged.
    for (const auto& load : backend.loadLog())
        EXPECT_EQ(load.second, QString::fromLatin1(c.url));
    // Only the browser in front, if any, is alive; torn-down ones went with the event loop.
    EXPECT_LE(backend.liveViewCount(), 1);
    dialog->onClose();
    flushDeferredDeletes();
}

const char* const web = "https://example.test/app";
// A local file is shown at once: its row expects the browser page without a Finish step.
const char* const local = "file:///tmp/app/index.html";
const char* const empty = "";
// Spaces and a tab only. It ends like the empty URL: failure page, one "load_erro" event and no
// load.
const char* const blank = "  \t ";

// clang-format off
const PageCase pageCases[] = {
    {"FirstShowLoadsBehindTheLoadingPage", web, {},
     Page::Loading, false, false, false, 0, {}, 1, false, true},
    {"LoadFinishedShowsThePage", web, {Step::Finish},
     Page::Browser, false, false, false, 0, {}, 1, false, false},
    {"LocalFileShowsThePageAtOnce", local, {},
     Page::Browser, false, false, false, 0, {}, 1, false, false},
    {"LoadErrorShowsTheFailurePage", web, {Step::Finish, Step::Error},
     Page::Error, true, false, false, 0, {"load_erro"}, 1, false, false},
    {"FinishAfterAnErrorKeepsTheFailurePage", web, {Step::Finish, Step::Error, Step::Finish},
     Page::Error, true, false, false, 0, {"load_erro"}, 1, false, false},
    {"FirstCrashReloadsAfterTheDelay", web, {Step::Finish, Step::Crash},
     Page::Loading, false, false, true, 1, {"cef_erro"}, 1, true, true},
    {"DelayedReloadLoadsTheUrlInANewBrowser", web, {Step::Finish, Step::Crash, Step::FireReload},
     Page::Loading, false, false, true, 1, {"cef_erro"}, 2, false, true},
    {"ReloadedPageFinishes", web, {Step::Finish, Step::Crash, Step::FireReload, Step::Finish},
     Page::Browser, false, false, false, 1, {"cef_erro"}, 2, false, false},
    {"SecondCrashShowsTheFailurePage", web,
     {Step::Finish, Step::Crash, Step::FireReload, Step::Finish, Step::Crash},
     Page::Error, false, true, true, 2, {"cef_erro", "cef_erro"}, 2, false, false},
    {"ThirdCrashChangesNothingButPostsAgain", web,
     {Step::Finish, Step::Crash, Step::FireReload, Step::Finish, Step::Crash, Step::CrashSignal},
     Page::Error, false, true, true, 3, {"cef_erro", "cef_erro", "cef_erro"}, 2, false, false},
    {"RetryShowsLoadingAndLoadsAfterTheDelay", web,
     {Step::Finish, Step::Error, Step::Retry},
     Page::Loading, false, false, false, 0, {"load_erro"}, 1, true, true},
    {"RetriedLoadRuns", web, {Step::Finish, Step::Error, Step::Retry, Step::FireReload},
     Page::Loading, false, false, false, 0, {"load_erro"}, 2, false, true},
    {"CrashAfterRetryShowsTheFailurePageWithoutReload", web,
     {Step::Finish, Step::Crash, Step::FireReload, Step::Finish, Step::Crash, Step::Retry,
      Step::FireReload, Step::Finish, Step::Crash},
     Page::Error, false, true, true, 3, {"cef_erro", "cef_erro", "cef_erro"}, 3, false, false},
    {"CloseOfThePageClosesTheDialog", web, {Step::Finish, Step::Close},
     Page::None, false, false, false, 0, {}, 1, false, false, true},
    {"CloseAfterACrashIsIgnored", web, {Step::Finish, Step::Crash, Step::CloseSignal},
     Page::Loading, false, false, true, 1, {"cef_erro"}, 1, true, true},
    {"CrashNoticeOfTheOldBrowserWhileReloadIsPending", web,
     {Step::Finish, Step::Crash, Step::StaleCrash, Step::StaleClose, Step::FireReload},
     Page::Loading, false, false, true, 1, {"cef_erro"}, 2, false, true},
    {"NotificationsForUnknownBrowsersChangeNothing", web, {Step::Finish, Step::UnknownId},
     Page::Browser, false, false, false, 0, {}, 1, false, false},
    {"NotificationsBeforeTheFirstFinishAreDropped", web, {Step::Error, Step::Crash, Step::Close},
     Page::Loading, false, false, false, 0, {}, 1, false, true},
    {"AnEmptyUrlEndsOnTheFailurePage", empty, {},
     Page::Error, true, false, false, 0, {"load_erro"}, 0, false, false},
    {"ABlankUrlEndsOnTheFailurePage", blank, {},
     Page::Error, true, false, false, 0, {"load_erro"}, 0, false, false},
    {"RetryOfAnEmptyUrlFailsAgainAfterTheDelay", empty, {Step::Retry, Step::FireReload},
     Page::Error, true, false, false, 0, {"load_erro", "load_erro"}, 0, false, false},
};
// clang-format on

std::string pageCaseName(const ::testing::TestParamInfo<PageCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Steps, DialogPages, ::testing::ValuesIn(pageCases), pageCaseName);

class DialogLifetime : public WebDialogFixture
{};

TEST_F(DialogLifetime, ContentIsBuiltAtTheFirstShowOnly)
{
    // Made directly and not through the handler, to look at the dialog before its first show; the
    // test therefore sets the delete attribute and deletes the dialog itself.
    auto* dialog =
        new KJSWebDialog(nullptr, QString::fromLatin1(web), QStringLiteral("T"), 500, 300, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_FALSE(dialog->isInitialized());
    EXPECT_EQ(dialog->titleBar(), nullptr);
    EXPECT_EQ(backend.createdCount(), 0);
    dialog->show();
    EXPECT_TRUE(dialog->isInitialized());
    EXPECT_EQ(dialog->size(), QSize(500, 300));
    tessel::KJSApiBrowserWidget* browser = dialog->browserWidget();
    dialog->hide();
    // Resized while hidden: the second show must keep 600 by 400 and not go back to the size given
    // at construction.
    dialog->resize(600, 400);
    dialog->show();
    EXPECT_EQ(dialog->browserWidget(), browser);
    EXPECT_EQ(dialog->size(), QSize(600, 400));
    EXPECT_EQ(backend.loadLog().size(), 1u);
    delete dialog;
}

TEST_F(DialogLifetime, HostDeletingTheDialogWhileTimersArePendingIsSafe)
{
    QPointer<KJSWebDialog> dialog =
        dialogHandler()->showDialog(QString::fromLatin1(web), QStringLiteral("T"), 500, 300, false);
    backend.lastView()->finishLoad();
    // A crash after a finished load leaves both a delayed reload and the loading animation
    // running, the state in which the deletion is to be tried.
    backend.lastView()->terminateRenderProcess();
    ASSERT_TRUE(dialog->isReloadPending());
    ASSERT_TRUE(dialog->loadingWidget()->isLoading());
    delete dialog.data();
    // Checked before any event is processed: the handler must drop a dialog when it is destroyed,
    // not only when it is closed.
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
    // Whatever timers and deletions were pending find nothing to act on.
    QCoreApplication::processEvents();
    flushDeferredDeletes();
    EXPECT_EQ(backend.liveViewCount(), 0);
    EXPECT_EQ(backend.loadLog().size(), 1u);
}

TEST_F(DialogLifetime, HostDeletingTheMainWindowTakesItsDialogs)
{
    makeMainWindow();
    QPointer<KJSWebDialog> first =
        dialogHandler()->showDialog(QString::fromLatin1(web), QStringLiteral("A"), 500, 300, false);
    QPointer<KJSWebDialog> second =
        dialogHandler()->showDialog(QString::fromLatin1(web), QStringLiteral("B"), 500, 300, true);
    EXPECT_EQ(first->parentWidget(), mainWindow.get());
    // Deleting the window deletes its child dialogs at once, the modal one included, so no flush
    // is needed before the checks.
    mainWindow.reset();
    // The fake application holds a plain pointer to the window, which has to be cleared once the
    // window is gone.
    host.application().mainWindow = nullptr;
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
}

TEST_F(DialogLifetime, EscapeAtTheDialogClosesIt)
{
    QPointer<KJSWebDialog> dialog =
        dialogHandler()->showDialog(QString::fromLatin1(web), QStringLiteral("T"), 500, 300, false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the dialog itself and not to a child. QDialog answers Escape by rejecting, and the
    // test expects that to lead to deletion as well.
    QCoreApplication::sendEvent(dialog, &escape);
    flushDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
}

TEST_F(DialogLifetime, ClosingAnnouncesBeforeTheDialogGoesAndRejects)
{
    QPointer<KJSWebDialog> dialog =
        dialogHandler()->showDialog(QString::fromLatin1(web), QStringLiteral("T"), 500, 300, false);
    // Starts at -1 because QDialog::Rejected is 0; a signal that never came would otherwise look
    // like a rejection.
    int result = -1;
    bool membersThere = false;
    QObject::connect(dialog, &QDialog::finished, [&](int code) { result = code; });
    // Runs while onClose is still at work and records whether browser and title bar can still be
    // reached, as listeners to this signal may rely on them.
    QObject::connect(dialog, &KJSWebDialog::aboutToClose, [&] {
        membersThere = dialog && dialog->browserWidget() && dialog->titleBar();
    });
    dialog->onClose();
    // Checked before the flush: the result is reported during onClose and not when the dialog is
    // deleted.
    EXPECT_EQ(result, QDialog::Rejected);
    flushDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(membersThere);
}

} // namespace
