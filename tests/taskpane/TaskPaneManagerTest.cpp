// showTaskPane and the task pane manager: one pane per main window, created on first use and
// reused after, in containers that are locked, have no task pane, hold a foreign pane or are
// missing.

#include "FakeHost.h"
#include "FakeUsageEvents.h"
#include "ScriptedBrowserBackend.h"
#include "WidgetLeakCheck.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KJSApiBrowserWidget.h"
#include "core/UiHelpers.h"
#include "taskpane/KTaskPaneCommand.h"
#include "taskpane/KTaskPaneManager.h"
#include "taskpane/KTaskPaneWidget.h"
#include "taskpane/TaskPaneFunctions.h"

#include "host/taskpane/HostListCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPane.h"
#include "host/taskpane/HostTaskPaneContainer.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

using fakehost::CallResult;
using fakehost::FakeHost;
using tessel::KTaskPaneCommand;
using tessel::KTaskPaneManager;
using tessel::KTaskPaneWidget;

namespace {

// Five code units, below the title limit of eight, so tests that don't test the cut can compare
// shown titles with kTitle as it is.
const QString kUrl = QStringLiteral("https://pane.example/app");
const QString kOtherUrl = QStringLiteral("https://pane.example/other");
const QString kTitle = QStringLiteral("Tools");

// Another add-in's pane of the same type.
class ForeignPane : public HostTaskPaneCommand
{
public:
    explicit ForeignPane(HostMainWindow* window)
        : HostTaskPaneCommand(window, window)
    {
        // The shared type is what keeps KTaskPaneCommand out of a container that already holds
        // this pane. The class itself is unrelated.
        setTaskPaneType(KTaskPaneCommand::paneType);
    }
};

// Tests go in through the fake page's showTaskPane and then inspect the manager, the host
// container and the scripted browser. Nothing loads or fails by itself: a page stays on its
// loading page until a test tells its view to finish.
class TaskPaneManagerTest : public WidgetLeakCheck
{
protected:
    // The application's raw pointer is cleared before the windows die, so it never dangles. The
    // base class runs last, when the windows and the panes they own are gone.
    void TearDown() override
    {
        host.application().mainWindow = nullptr;
        windows.clear();
        WidgetLeakCheck::TearDown();
    }

    // A new main window, made current; with a container unless told otherwise.
    HostMainWindow* openWindow(bool withContainer = true)
    {
        // The fixture owns each window until TearDown, so windows opened by one test live side by
        // side and the returned pointer stays valid until then, unless the test clears the vector
        // itself.
        windows.push_back(std::make_unique<HostMainWindow>());
        HostMainWindow* window = windows.back().get();
        if (withContainer)
            window->setTaskPaneContainer(new HostTaskPaneContainer(window));
        // showTaskPane takes no window argument and works on the application's current one, so a
        // test picks its target by setting this pointer.
        host.application().mainWindow = window;
        return window;
    }

    // Calls the function by name, as a page would, so the argument checks and the title cut run
    // too. Calling the manager directly would skip them.
    CallResult show(const QString& url, const QString& title)
    {
        return host.page().call(QStringLiteral("showTaskPane"),
                                {FakeHost::str(url), FakeHost::str(title)});
    }

    // Only looks up. A null result means that no pane exists for the window, which tests use to
    // show that a call created nothing.
    static KTaskPaneCommand* paneOf(HostMainWindow* window)
    {
        return KTaskPaneManager::instance()->command(window);
    }

    // Null in two cases: the window has no pane, or its pane has lost its content widget.
    static KTaskPaneWidget* contentOf(HostMainWindow* window)
    {
        KTaskPaneCommand* command = paneOf(window);
        return command ? command->taskPaneWidget() : nullptr;
    }

    // Makes the pane's page fail, so the failure page is in front.
    void failPage(HostMainWindow* window)
    {
        KTaskPaneWidget* content = contentOf(window);
        ASSERT_TRUE(content && content->browserWidget());
        ScriptedBrowserView* view = backend.view(content->browserWidget()->browserViewId());
        ASSERT_NE(view, nullptr);
        // An error reported before the first finished load is not forwarded to the pane, so the
        // load has to finish before it can fail.
        view->finishLoad();
        view->failLoad();
        ASSERT_EQ(content->currentPage(), content->errorWidget());
    }

    // Counts the loads of all browsers since the test began, so tests compare it with an earlier
    // count. The cast keeps both sides of the comparison signed.
    int loadCount() const { return int(backend.loadLog().size()); }

    FakeHost host;
    fakehost::FakeUsageEvents usageEvents;
    ScriptedBrowserBackend backend;
    // Declared last and so destroyed first: windows that remain still find the fakes above alive
    // while they are torn down.
    std::vector<std::unique_ptr<HostMainWindow>> windows;
};

} // namespace

TEST_F(TaskPaneManagerTest, RefusesCallsWithoutExactlyTwoArguments)
{
    openWindow();
    // None, one and three arguments, the counts on either side of two. The extra third one is a
    // valid string, so only the count can be the reason for refusal.
    const std::vector<std::vector<HostJsValue>> argumentLists = {
        {},
        {FakeHost::str(kUrl)},
        {FakeHost::str(kUrl), FakeHost::str(kTitle), FakeHost::str(kTitle)},
    };
    for (const auto& arguments : argumentLists) {
        const CallResult answer = host.page().call(QStringLiteral("showTaskPane"), arguments);
        EXPECT_EQ(answer.status, HostJsCallRefused);
        // A refused call carries no boolean at all. That sets it apart from an empty title, where
        // the call is handled and answers false.
        EXPECT_FALSE(answer.isBool());
    }
    EXPECT_EQ(paneOf(windows.back().get()), nullptr);
}

TEST_F(TaskPaneManagerTest, ShowsTitlesCutToEightCodeUnits)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
    // The last two rows place a surrogate pair around the limit. Seven letters and a pair make 9
    // units; a cut at 8 would leave half a pair, so the pair goes and 7 units remain. Six letters,
    // a pair and "z" also make 9, but the pair ends exactly at 8 and is kept. The NUL rows pass an
    // explicit length, without which fromUtf16 would stop at the NUL itself.
    const struct
    {
        const char* label;
        QString title;
        bool accepted;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Pane"), true, QStringLiteral("Pane")},
        {"eight", QStringLiteral("abcdefgh"), true, QStringLiteral("abcdefgh")},
        {"ten", QStringLiteral("abcdefghij"), true, QStringLiteral("abcdefgh")},
        {"twelve", QStringLiteral("Twelve chars"), true, QStringLiteral("Twelve c")},
        {"whitespace only", QStringLiteral("   \t "), true, QStringLiteral("   \t ")},
        // A string argument reaches the function up to its first NUL.
        {"NUL inside", QString::fromUtf16(u"ab\0cd", 5), true, QStringLiteral("ab")},
        {"NUL first", QString::fromUtf16(u"\0abc", 4), false, QString()},
        {"one megabyte", QString(1 << 20, QLatin1Char('x')), true, QString(8, QLatin1Char('x'))},
        {"pair at the cut", QStringLiteral("abcdefg") + emoji, true, QStringLiteral("abcdefg")},
        {"pair before the cut", QStringLiteral("abcdef") + emoji + QStringLiteral("z"), true,
         QStringLiteral("abcdef") + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh window for each row: a pane left by an earlier row would hide whether this one
        // created its own, and the rejected row could not expect null.
        HostMainWindow* window = openWindow();
        const CallResult answer = show(kUrl, c.title);
        EXPECT_EQ(answer.status, HostJsCallHandled);
        ASSERT_TRUE(answer.isBool());
        EXPECT_EQ(answer.boolean(), c.accepted);
        if (!c.accepted) {
            // The title is checked before anything is created, so a rejected call leaves no
            // half-made pane.
            EXPECT_EQ(paneOf(window), nullptr);
            continue;
        }
        ASSERT_NE(paneOf(window), nullptr);
        EXPECT_EQ(paneOf(window)->text(), c.shown);
        EXPECT_EQ(window->taskPaneContainer()->titleText(), c.shown);
    }
}

TEST(TaskPaneTitle, CutKeepsSurrogatePairsWhole)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(tessel::cutTitle(QStringLiteral("abc"), 8), QStringLiteral("abc"));
    EXPECT_EQ(tessel::cutTitle(QStringLiteral("abcdefg") + pair, 8), QStringLiteral("abcdefg"));
    // Five pairs are 10 units. The limit of 8 falls between the fourth and fifth pair, so four
    // whole pairs remain and nothing more has to be dropped.
    EXPECT_EQ(tessel::cutTitle(pair + pair + pair + pair + pair, 8), pair + pair + pair + pair);
    EXPECT_EQ(tessel::cutTitle(QStringLiteral("abc"), 0), QString());
}

TEST_F(TaskPaneManagerTest, AnEmptyTitleAnswersFalseAndLeavesThePaneAlone)
{
    HostMainWindow* window = openWindow();
    // With no pane yet, the rejected call must not create one. The second half repeats it with a
    // pane in place.
    const CallResult first = show(kUrl, QString());
    ASSERT_TRUE(first.isBool());
    EXPECT_FALSE(first.boolean());
    EXPECT_EQ(paneOf(window), nullptr);

    show(kUrl, kTitle);
    const int loads = loadCount();
    // The URL differs as well, which shows that an empty title rejects the whole call: the new URL
    // is neither stored nor loaded.
    const CallResult second = show(kOtherUrl, QString());
    EXPECT_FALSE(second.boolean());
    EXPECT_EQ(paneOf(window)->text(), kTitle);
    EXPECT_EQ(contentOf(window)->url(), kUrl);
    EXPECT_EQ(loadCount(), loads);
}

TEST_F(TaskPaneManagerTest, AcceptsButShowsNothingWithoutACurrentMainWindow)
{
    // Compared with a count taken beforehand, not with zero, because other top-level widgets may
    // exist in the test process.
    const int topLevels = QApplication::topLevelWidgets().size();
    const CallResult answer = show(kUrl, kTitle);
    ASSERT_TRUE(answer.isBool());
    // True means that the arguments were accepted, not that a pane came up.
    EXPECT_TRUE(answer.boolean());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    EXPECT_EQ(backend.createdCount(), 0);
}

TEST_F(TaskPaneManagerTest, HandsUrlsToThePaneAsTheyAre)
{
    // Text that is no URL, one of more than a million characters and a local file. None may be
    // rejected, shortened or normalized on its way to the pane.
    const QString cases[] = {QStringLiteral("not a url"),
                             QStringLiteral("https://pane.example/") + QString(1 << 20, 'q'),
                             QStringLiteral("file:///tmp/tessel-pane.html")};
    for (const QString& url : cases) {
        HostMainWindow* window = openWindow();
        show(url, kTitle);
        EXPECT_EQ(contentOf(window)->url(), url);
    }
}

TEST_F(TaskPaneManagerTest, AnEmptyUrlOnTheFirstCallEndsOnTheFailurePageAndLoadsNothing)
{
    HostMainWindow* window = openWindow();
    // A new pane's url() is already empty, so comparing the new URL with it would find no change.
    // The first call has to hand the URL over all the same, or the pane would stay without any
    // page.
    EXPECT_TRUE(show(QString(), kTitle).boolean());
    ASSERT_NE(paneOf(window), nullptr);
    EXPECT_EQ(contentOf(window)->currentPage(), contentOf(window)->errorWidget());
    ASSERT_EQ(usageEvents.events.size(), 1u);
    EXPECT_EQ(usageEvents.events[0].name, QStringLiteral("vas_taskpane_loaderro"));
    EXPECT_EQ(usageEvents.events[0].parameters.value(QStringLiteral("data1")),
              QStringLiteral("load_erro"));
    EXPECT_EQ(loadCount(), 0);

    // The same empty URL again changes nothing, as any repeated URL does.
    show(QString(), kTitle);
    EXPECT_EQ(usageEvents.events.size(), 1u);
}

TEST_F(TaskPaneManagerTest, CreatesThePaneInTheContainerAndBringsItUp)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    // Hidden first, so that its later visible state can only come from the call.
    container->hide();

    show(kUrl, kTitle);

    KTaskPaneCommand* command = paneOf(window);
    ASSERT_NE(command, nullptr);
    // The window is the command's QObject parent, so closing the window deletes the pane.
    EXPECT_EQ(command->parent(), window);
    EXPECT_EQ(container->items(), QList<HostTaskPaneCommand*>{command});
    EXPECT_EQ(qobject_cast<HostListCommand*>(container->command())->commands(),
              QList<HostCommand*>{command});
    // isHidden() looks at the widget's own state. isVisible() would be false throughout, since the
    // main window is never shown here.
    EXPECT_FALSE(container->isHidden());
    EXPECT_FALSE(container->taskPane()->isHidden());
    EXPECT_EQ(container->activeItem(), command);
    EXPECT_TRUE(container->taskPane()->isAncestorOf(command->taskPaneWidget()));
    EXPECT_EQ(command->taskPaneWidget()->url(), kUrl);
    EXPECT_EQ(loadCount(), 1);
}

TEST_F(TaskPaneManagerTest, ARepeatedCallOnlyBringsThePaneUpAgain)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    show(kUrl, kTitle);
    KTaskPaneCommand* command = paneOf(window);
    // The spies are attached after the first call and so count only what the repeated one does.
    QSignalSpy titleChanges(container, &QWidget::windowTitleChanged);
    QSignalSpy activations(container, &HostTaskPaneContainer::itemActivated);
    container->hide();

    show(kUrl, kTitle);

    EXPECT_EQ(paneOf(window), command);
    EXPECT_EQ(container->items().size(), 1);
    EXPECT_EQ(titleChanges.count(), 0);
    EXPECT_EQ(loadCount(), 1);
    // The pane was already active, yet it is activated again: bringing it up is the one part that
    // a repeated call does not skip.
    EXPECT_EQ(activations.count(), 1);
    EXPECT_FALSE(container->isHidden());
}

TEST_F(TaskPaneManagerTest, AnotherUrlReloadsAndAnotherTitleRetitlesTheSamePane)
{
    HostMainWindow* window = openWindow();
    show(kUrl, kTitle);
    KTaskPaneCommand* command = paneOf(window);

    show(kOtherUrl, kTitle);
    EXPECT_EQ(contentOf(window)->url(), kOtherUrl);
    // The load has not been told to finish, so the loading page has replaced the earlier content.
    EXPECT_EQ(contentOf(window)->currentPage(), contentOf(window)->loadingWidget());
    EXPECT_EQ(backend.loadLog().back().second, kOtherUrl);

    show(kOtherUrl, QStringLiteral("Renamed"));
    EXPECT_EQ(paneOf(window), command);
    EXPECT_EQ(command->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(window->taskPaneContainer()->titleText(), QStringLiteral("Renamed"));
    // One load for each URL. The renaming call repeats the second URL and adds none.
    EXPECT_EQ(loadCount(), 2);
}

TEST_F(TaskPaneManagerTest, TheSameUrlDoesNotReloadTheFailurePageButAnotherOneDoes)
{
    HostMainWindow* window = openWindow();
    show(kUrl, kTitle);
    failPage(window);
    const int loads = loadCount();

    // The manager skips a URL equal to the pane's current one even when that load failed. Retrying
    // the same address is left to the reload link on the failure page.
    show(kUrl, kTitle);
    EXPECT_EQ(contentOf(window)->currentPage(), contentOf(window)->errorWidget());
    EXPECT_EQ(loadCount(), loads);

    show(kOtherUrl, kTitle);
    EXPECT_EQ(contentOf(window)->currentPage(), contentOf(window)->loadingWidget());
    EXPECT_EQ(loadCount(), loads + 1);
}

TEST_F(TaskPaneManagerTest, EachMainWindowGetsItsOwnPane)
{
    HostMainWindow* first = openWindow();
    show(kUrl, QStringLiteral("First"));
    HostMainWindow* second = openWindow();
    show(kOtherUrl, QStringLiteral("Second"));

    ASSERT_NE(paneOf(first), nullptr);
    ASSERT_NE(paneOf(second), nullptr);
    EXPECT_NE(paneOf(first), paneOf(second));
    EXPECT_EQ(first->taskPaneContainer()->items(), QList<HostTaskPaneCommand*>{paneOf(first)});
    EXPECT_EQ(second->taskPaneContainer()->items(), QList<HostTaskPaneCommand*>{paneOf(second)});
    EXPECT_EQ(contentOf(first)->url(), kUrl);
    EXPECT_EQ(contentOf(second)->url(), kOtherUrl);
    EXPECT_EQ(first->taskPaneContainer()->titleText(), QStringLiteral("First"));

    // Making the first window current again sends the next call to its existing pane. The second
    // window's title must stay as it was.
    host.application().mainWindow = first;
    show(kOtherUrl, QStringLiteral("Again"));
    EXPECT_EQ(contentOf(first)->url(), kOtherUrl);
    EXPECT_EQ(second->taskPaneContainer()->titleText(), QStringLiteral("Second"));
}

TEST_F(TaskPaneManagerTest, ForgetsACommandTheHostDestroyedAndMakesAFreshOne)
{
    HostMainWindow* window = openWindow();
    show(kUrl, kTitle);
    // A QPointer, because the allocator may give the new command the old address, so comparing raw
    // pointers would prove nothing.
    QPointer<KTaskPaneCommand> old = paneOf(window);
    delete old.data();
    EXPECT_EQ(paneOf(window), nullptr);

    show(kUrl, kTitle);
    KTaskPaneCommand* fresh = paneOf(window);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(old.isNull());
    // The destroyed command must also have left the container, or it would block the new one or
    // stand beside it.
    EXPECT_EQ(window->taskPaneContainer()->items(), QList<HostTaskPaneCommand*>{fresh});
    EXPECT_EQ(fresh->taskPaneWidget()->url(), kUrl);
}

TEST_F(TaskPaneManagerTest, ForgetsThePaneOfAClosedMainWindow)
{
    HostMainWindow* window = openWindow();
    show(kUrl, kTitle);
    ASSERT_NE(paneOf(window), nullptr);
    host.application().mainWindow = nullptr;
    windows.clear();
    // The window is already destroyed, so its address may serve only as a lookup key: command()
    // must not dereference it.
    EXPECT_EQ(paneOf(window), nullptr);
}

TEST_F(TaskPaneManagerTest, ALockedContainerIsShownAndActivatedWithoutTouchingThePane)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    container->setLocked(true);
    container->hide();
    container->contentWidget()->hide();

    show(kUrl, kTitle);

    // While locked, the container keeps its task pane and content hidden. It is still shown
    // itself, and the pane is still created and made active.
    EXPECT_TRUE(container->taskPane()->isHidden());
    EXPECT_TRUE(container->contentWidget()->isHidden());
    EXPECT_FALSE(container->isHidden());
    EXPECT_EQ(container->activeItem(), paneOf(window));
}

TEST_F(TaskPaneManagerTest, AnUnlockedContainerShowsItsHiddenPaneAndContent)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    container->contentWidget()->hide();
    show(kUrl, kTitle);
    EXPECT_FALSE(container->taskPane()->isHidden());
    // The same call as in the locked case, with only the lock left out, uncovers both the task
    // pane and the content.
    EXPECT_FALSE(container->contentWidget()->isHidden());
}

TEST_F(TaskPaneManagerTest, AContainerWithoutTaskPaneGetsThePaneButShowsNothing)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    container->setTaskPane(nullptr);
    container->hide();

    show(kUrl, kTitle);

    // Adding, titling and loading do not depend on the task pane. Only the showing and activating
    // do, so those two are left out.
    EXPECT_EQ(container->items(), QList<HostTaskPaneCommand*>{paneOf(window)});
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(container->activeItem(), nullptr);
    EXPECT_EQ(container->titleText(), kTitle);
    EXPECT_EQ(contentOf(window)->url(), kUrl);
}

TEST_F(TaskPaneManagerTest, AForeignPaneOfTheSameTypeKeepsOursOutOfTheContainer)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    auto* foreign = new ForeignPane(window);
    container->addCommand(foreign);

    show(kUrl, kTitle);
    KTaskPaneCommand* command = paneOf(window);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(container->items(), QList<HostTaskPaneCommand*>{foreign});
    EXPECT_EQ(command->container(), nullptr);
    // Outside a container the content widget has no parent widget, so no container will delete it.
    EXPECT_EQ(command->taskPaneWidget()->parent(), nullptr);
    EXPECT_NE(container->activeItem(), command);

    // Never added later, but still retitled and given new URLs.
    show(kOtherUrl, QStringLiteral("Renamed"));
    EXPECT_EQ(paneOf(window), command);
    EXPECT_EQ(container->items(), QList<HostTaskPaneCommand*>{foreign});
    EXPECT_EQ(command->text(), QStringLiteral("Renamed"));
    // The container takes the title although our pane is not in it, so the foreign pane now stands
    // under that title.
    EXPECT_EQ(container->titleText(), QStringLiteral("Renamed"));
    EXPECT_EQ(command->taskPaneWidget()->url(), kOtherUrl);
}

TEST_F(TaskPaneManagerTest, AContainerCommandThatIsNoListKeepsThePaneOut)
{
    HostMainWindow* window = openWindow();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    HostCommand plain;
    container->setCommand(&plain);
    show(kUrl, kTitle);
    ASSERT_NE(paneOf(window), nullptr);
    // New panes are added through the container's list command. A plain command has no list to
    // take one, so the pane exists but belongs nowhere.
    EXPECT_TRUE(container->items().isEmpty());
    // The command lives on this test's stack, while the container lives until TearDown. Resetting
    // it keeps the container from holding a dangling pointer.
    container->setCommand(nullptr);
}

TEST_F(TaskPaneManagerTest, WithoutContainerThePaneOnlyGetsItsUrl)
{
    HostMainWindow* window = openWindow(false);
    EXPECT_TRUE(show(kUrl, kTitle).boolean());
    KTaskPaneCommand* command = paneOf(window);
    ASSERT_NE(command, nullptr);
    // The title is applied only together with a container, so without one even the command's own
    // text stays empty.
    EXPECT_EQ(command->text(), QString());
    EXPECT_EQ(command->taskPaneWidget()->url(), kUrl);
    show(kOtherUrl, kTitle);
    EXPECT_EQ(paneOf(window), command);
    EXPECT_EQ(command->taskPaneWidget()->url(), kOtherUrl);
}

TEST_F(TaskPaneManagerTest, APaneWidgetTheHostDestroyedGetsNoUrl)
{
    HostMainWindow* window = openWindow();
    show(kUrl, kTitle);
    // Deletes only the content and leaves the command in place. The manager therefore still finds
    // a pane, makes no new content for it and skips the load, while the caller still gets true.
    delete contentOf(window);
    const int loads = loadCount();
    EXPECT_TRUE(show(kOtherUrl, kTitle).boolean());
    ASSERT_NE(paneOf(window), nullptr);
    EXPECT_EQ(paneOf(window)->taskPaneWidget(), nullptr);
    EXPECT_EQ(loadCount(), loads);
}

TEST_F(TaskPaneManagerTest, ItsCloseSlotTakesTheHostMainWindowType)
{
    const QMetaObject* meta = KTaskPaneManager::instance()->metaObject();
    // Slots are found by their signature text, so the argument type must be spelled exactly like
    // this. A string-based connection with another spelling compiles and fails only at run time.
    // The result is -1 when nothing matches.
    const int index = meta->indexOfSlot("onTaskPaneCmdClose(HostMainWindow*)");
    ASSERT_GE(index, 0);
    EXPECT_EQ(meta->method(index).access(), QMetaMethod::Private);
}
