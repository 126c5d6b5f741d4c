// The host SDK's task pane framework: the container's pane list, page area and item rules.

#include "WidgetLeakCheck.h"

#include "host/taskpane/HostListCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPane.h"
#include "host/taskpane/HostTaskPaneCommand.h"
#include "host/taskpane/HostTaskPaneContainer.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// A pane command that supplies a label and counts what the container asks of it.
class RecordingPaneCommand : public HostTaskPaneCommand
{
public:
    // The label starts without a parent, so it belongs to this command until a page takes it
    // through requestWidget.
    RecordingPaneCommand(HostMainWindow* window, int type)
        : HostTaskPaneCommand(window, window)
        , label(new QLabel(QStringLiteral("pane")))
    {
        setTaskPaneType(type);
        setShortHint(QStringLiteral("Pane%1").arg(type));
    }
    ~RecordingPaneCommand() override
    {
        // A label with a parent belongs to that parent and must not be deleted here. The null
        // check covers a label already destroyed along with its page.
        if (label && !label->parent())
            delete label;
    }

    QWidget* requestWidget(QWidget* parent) override
    {
        ++requests;
        // Runs before the label is handed over, so a test can interfere in the middle of the
        // container's request.
        if (onRequest)
            onRequest();
        // The label may have gone with an earlier page; the request is then answered with null.
        if (label)
            label->setParent(parent);
        return label;
    }
    void paneActivated() override { ++activations; }

    QPointer<QLabel> label;
    int requests = 0;
    int activations = 0;
    std::function<void()> onRequest;
};

class TaskPaneContainerTest : public WidgetLeakCheck
{
protected:
    void SetUp() override
    {
        window = std::make_unique<HostMainWindow>();
        container = new HostTaskPaneContainer(window.get());
        window->setTaskPaneContainer(container);
    }
    void TearDown() override
    {
        window.reset();
        WidgetLeakCheck::TearDown();
    }

    // The window owns the new command, so a test may delete it early or leave it to TearDown.
    RecordingPaneCommand* addPane(int type)
    {
        auto* command = new RecordingPaneCommand(window.get(), type);
        container->addCommand(command);
        return command;
    }

    std::unique_ptr<HostMainWindow> window;
    QPointer<HostTaskPaneContainer> container;
};

} // namespace

TEST_F(TaskPaneContainerTest, MainWindowDocksItsContainer)
{
    EXPECT_EQ(window->taskPaneContainer(), container);
    EXPECT_EQ(container->parentWidget(), window.get());
    EXPECT_EQ(window->dockWidgetArea(container), Qt::RightDockWidgetArea);
    window->setTaskPaneContainer(nullptr);
    EXPECT_EQ(window->taskPaneContainer(), nullptr);
}

TEST_F(TaskPaneContainerTest, ListsEachAddedPaneOnceWithAButtonShowingIconAndHint)
{
    RecordingPaneCommand* pane = addPane(5);
    // The second addCommand is there on purpose: the lists below must still hold the pane once.
    container->addCommand(pane);
    auto* list = qobject_cast<HostListCommand*>(container->command());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->commands(), QList<HostCommand*>{pane});
    EXPECT_EQ(container->items(), QList<HostTaskPaneCommand*>{pane});
    EXPECT_EQ(pane->container(), container);

    // The button is fetched before icon, hint and visibility change, so this same button has to
    // follow the command without being built anew.
    QToolButton* button = container->paneButton(pane);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Pane5"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pane5"));

    QPixmap red(16, 16);
    red.fill(Qt::red);
    pane->setIcon(QIcon(red));
    pane->setShortHint(QStringLiteral("Renamed"));
    pane->setVisible(false);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->text(), QStringLiteral("Renamed"));
    // The window is never shown, so isVisible() would be false for every button; isHidden() tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(button->isHidden());
}

TEST_F(TaskPaneContainerTest, FindsItemsByTypeAmongAddedPanesOnly)
{
    RecordingPaneCommand* first = addPane(7);
    RecordingPaneCommand* second = addPane(9);
    // It has the window as its parent but was never added, so being a child of the window is not
    // enough to be found. As a local it is destroyed before the window and leaves the parent's
    // child list in time.
    RecordingPaneCommand notAdded(window.get(), 11);
    EXPECT_EQ(container->itemByType(7), first);
    EXPECT_EQ(container->itemByType(9), second);
    EXPECT_EQ(container->itemByType(11), nullptr);
}

TEST_F(TaskPaneContainerTest, ActivatingRequestsTheWidgetOnceAndBringsItsPageToTheFront)
{
    RecordingPaneCommand* first = addPane(1);
    RecordingPaneCommand* second = addPane(2);
    QSignalSpy activated(container.data(), &HostTaskPaneContainer::itemActivated);

    container->activateItem(first);
    container->activateItem(second);
    // Going back to the first pane is the step that matters: its page already exists, so its
    // requests stay at 1 while its activations reach 2. The spy counts all three calls: first,
    // second, first.
    container->activateItem(first);

    EXPECT_EQ(first->requests, 1);
    EXPECT_EQ(second->requests, 1);
    EXPECT_EQ(first->activations, 2);
    EXPECT_EQ(activated.count(), 3);
    EXPECT_EQ(container->activeItem(), first);
    EXPECT_EQ(container->taskPane()->currentCommand(), first);
    EXPECT_EQ(container->taskPane()->contentWidget(first), first->label);
    EXPECT_TRUE(container->taskPane()->isAncestorOf(first->label));
    EXPECT_TRUE(container->paneButton(first)->isChecked());
    EXPECT_FALSE(container->paneButton(second)->isChecked());
}

TEST_F(TaskPaneContainerTest, ActivatingAPaneThatWasNotAddedDoesNothing)
{
    RecordingPaneCommand notAdded(window.get(), 3);
    // A pane that was not added and a null pointer are both ignored: no widget is requested and no
    // item becomes active.
    container->activateItem(&notAdded);
    container->activateItem(nullptr);
    EXPECT_EQ(notAdded.requests, 0);
    EXPECT_EQ(container->activeItem(), nullptr);
}

TEST_F(TaskPaneContainerTest, ClickingAPaneButtonShowsThePaneAndTriggersTheCommand)
{
    RecordingPaneCommand* pane = addPane(4);
    container->hide();
    QSignalSpy triggered(pane, &HostCommand::triggered);
    // Makes sure the task pane starts out hidden, otherwise the check after the click would hold
    // without the click doing anything.
    ASSERT_TRUE(container->taskPane()->isHidden());

    container->paneButton(pane)->click();

    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(container->isHidden());
    EXPECT_FALSE(container->taskPane()->isHidden());
    EXPECT_EQ(container->activeItem(), pane);
    EXPECT_TRUE(container->paneButton(pane)->isChecked());
}

TEST_F(TaskPaneContainerTest, LockingRemovesTheUsersMoveFloatAndClose)
{
    EXPECT_FALSE(container->isLocked());
    EXPECT_TRUE(container->features() & QDockWidget::DockWidgetClosable);
    container->setLocked(true);
    EXPECT_TRUE(container->isLocked());
    // Locking clears all dock features, not just the closable flag tested above, so moving and
    // floating end with it.
    EXPECT_EQ(container->features(), QDockWidget::NoDockWidgetFeatures);
}

TEST_F(TaskPaneContainerTest, TitleTextIsTheDockTitle)
{
    container->setTitleText(QStringLiteral("Tools"));
    EXPECT_EQ(container->titleText(), QStringLiteral("Tools"));
    EXPECT_EQ(container->windowTitle(), QStringLiteral("Tools"));
    EXPECT_EQ(container->contentWidget(), container->widget());
}

TEST_F(TaskPaneContainerTest, ADestroyedPaneLeavesTheListThePageAndTheButtons)
{
    RecordingPaneCommand* pane = addPane(6);
    container->activateItem(pane);
    // Both are held through QPointers because deleting the pane is expected to destroy them; plain
    // pointers could not be checked afterwards.
    QPointer<QToolButton> button = container->paneButton(pane);
    QPointer<QLabel> label = pane->label;

    delete pane;
    // Button, page and label may be removed through deleteLater(), so the checks wait until those
    // deletions have run.
    flushDeferredDeletes();

    EXPECT_TRUE(container->items().isEmpty());
    EXPECT_EQ(container->activeItem(), nullptr);
    EXPECT_EQ(container->itemByType(6), nullptr);
    EXPECT_EQ(container->taskPane()->pageCount(), 0);
    EXPECT_TRUE(qobject_cast<HostListCommand*>(container->command())->commands().isEmpty());
    EXPECT_TRUE(button.isNull());
    // Once activated, the label has a parent, so the command's destructor leaves it alone; it goes
    // because its page goes.
    EXPECT_TRUE(label.isNull()) << "the page owns the content widget it was given";
}

TEST_F(TaskPaneContainerTest, APaneDestroyedWhileItsWidgetIsRequestedGetsNoPage)
{
    RecordingPaneCommand* pane = addPane(8);
    // deleteLater() lets requestWidget return normally on a live object, label included. The
    // command dies only at the flush below, after which neither its entry nor a page for it may
    // remain.
    pane->onRequest = [pane] { pane->deleteLater(); };
    container->activateItem(pane);
    flushDeferredDeletes();
    EXPECT_TRUE(container->items().isEmpty());
    EXPECT_EQ(container->taskPane()->pageCount(), 0);
}

TEST_F(TaskPaneContainerTest, WithoutTaskPaneItemsAreStillAddedAndActivated)
{
    // The task pane is removed before any item is added, so adding and activating must work
    // without a page area.
    container->setTaskPane(nullptr);
    flushDeferredDeletes();
    EXPECT_EQ(container->taskPane(), nullptr);
    RecordingPaneCommand* pane = addPane(10);
    container->activateItem(pane);
    container->showItem(pane);
    EXPECT_EQ(container->activeItem(), pane);
    // With no page to hold it the widget is not even asked for, although the pane counts as
    // active.
    EXPECT_EQ(pane->requests, 0);
}

TEST_F(TaskPaneContainerTest, ANewTaskPaneRequestsTheWidgetAgainAndTakesIt)
{
    RecordingPaneCommand* pane = addPane(12);
    container->activateItem(pane);
    // Kept only to compare addresses: the old page may be gone after the flush, so it must not be
    // dereferenced.
    QWidget* firstParent = pane->label->parentWidget();
    auto* replacement = new HostTaskPane;
    container->setTaskPane(replacement);
    flushDeferredDeletes();
    // One request came from the first task pane and one from the replacement.
    EXPECT_EQ(pane->requests, 2);
    // The old task pane may be deleted by the flush, so the label must have moved out of it before
    // then, or it would have been destroyed too.
    ASSERT_TRUE(pane->label);
    EXPECT_NE(pane->label->parentWidget(), firstParent);
    EXPECT_TRUE(replacement->isAncestorOf(pane->label));
}

TEST_F(TaskPaneContainerTest, AnOwnCommandThatIsNoListShowsNoButtons)
{
    RecordingPaneCommand* pane = addPane(13);
    // Shows that a button existed at first, so the null at the end comes from the changed command.
    ASSERT_NE(container->paneButton(pane), nullptr);
    HostCommand plain;
    // A plain HostCommand has no list of commands to make buttons from. It is a local and dies
    // before the container does, so the container must stand its loss.
    container->setCommand(&plain);
    flushDeferredDeletes();
    EXPECT_EQ(container->command(), &plain);
    EXPECT_EQ(container->paneButton(pane), nullptr);
}

TEST_F(TaskPaneContainerTest, DestroyingTheContainerLeavesItsPanesWithoutContainer)
{
    RecordingPaneCommand* pane = addPane(14);
    container->activateItem(pane);
    // Deletes the container ahead of the window, while the pane lives on as the window's child.
    // The pane must forget its container, or the trigger below would use a dangling pointer.
    delete container.data();
    EXPECT_EQ(pane->container(), nullptr);
    pane->trigger(); // no container to show it in: only the announcement
    // The label was already on a page and was destroyed with the container, although its command
    // still exists.
    EXPECT_TRUE(pane->label.isNull());
}

TEST(HostListCommand, KeepsOrderIgnoresDuplicatesAndForgetsDestroyedCommands)
{
    HostListCommand list;
    QSignalSpy changed(&list, &HostListCommand::commandsChanged);
    HostCommand a;
    auto b = std::make_unique<HostCommand>();
    list.append(&a);
    list.append(b.get());
    list.append(&a);
    list.append(nullptr);
    // The last three appends are ignored: a duplicate, a null pointer and the list itself. Two
    // entries remain, and the signal came twice, once for each accepted command.
    list.append(&list);
    EXPECT_EQ(list.commands(), (QList<HostCommand*>{&a, b.get()}));
    EXPECT_EQ(changed.count(), 2);
    // The list does not own its commands; it has to drop the entry by itself when one is
    // destroyed.
    b.reset();
    EXPECT_EQ(list.commands(), QList<HostCommand*>{&a});
    list.remove(&a);
    EXPECT_TRUE(list.commands().isEmpty());
    // Four signals in all: two for the accepted appends, one for the destroyed command and one for
    // remove().
    EXPECT_EQ(changed.count(), 4);
}

TEST(HostTaskPaneCommand, KeepsItsAliasTypeAndDefaultVisibility)
{
    HostMainWindow window;
    // Declared after the window, so it is destroyed first and leaves the window's child list; in
    // the other order the window would try to delete a local object.
    HostTaskPaneCommand command(&window, &window);
    EXPECT_EQ(command.hostWindow(), &window);
    EXPECT_EQ(command.parent(), &window);
    command.setAlias(QStringLiteral("Alias"));
    command.setTaskPaneType(42);
    command.setDefaultVisible(false);
    // Visibility is set against the default on purpose, so the final false can only come from
    // restoring the default.
    command.setVisible(true);
    command.restoreDefaultVisibility();
    EXPECT_EQ(command.alias(), QStringLiteral("Alias"));
    EXPECT_EQ(command.taskPaneType(), 42);
    EXPECT_FALSE(command.isVisible());
    // The base class supplies neither widget nor menu; a pane with content has to override
    // requestWidget.
    EXPECT_EQ(command.requestWidget(&window), nullptr);
    EXPECT_EQ(command.buttonMenu(), nullptr);
}
