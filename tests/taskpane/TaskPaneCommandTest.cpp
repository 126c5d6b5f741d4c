// The add-in's pane command: identity in the host's framework, skin icons, clicks, widget hand-over
// and its announcement on destruction.

#include "FakeHost.h"
#include "FakeUsageEvents.h"
#include "WidgetLeakCheck.h"

#include "taskpane/KTaskPaneCommand.h"
#include "taskpane/KTaskPaneManager.h"
#include "taskpane/KTaskPaneWidget.h"

#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPaneContainer.h"
#include "host/ui/HostSkin.h"

#include <QImage>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using fakehost::FakeHost;
using tessel::KTaskPaneCommand;

namespace {

// The colour that covers most opaque pixels of the icon at 16 x 16.
QRgb dominantIconColor(const QIcon& icon)
{
    // ARGB32 is not premultiplied, so a half-transparent white pixel still reads as red 255, which
    // the test below relies on.
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Besides opaque pixels this counts translucent ones with full red, so a white icon
            // drawn at partial alpha is measured too. The soft edges of a dark icon are left out:
            // a pixel with red 0x36 and alpha 180 is not counted.
            if (qAlpha(pixel) == 255 || (qAlpha(pixel) > 100 && qRed(pixel) == 255))
                ++counts[pixel];
        }
    }
    // With no pixel counted the result stays 0, which matches neither looksLight nor looksDark, so
    // an empty icon fails both.
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

bool looksLight(const QIcon& icon)
{
    const QRgb color = dominantIconColor(icon);
    // Alpha needs no check here, since a pixel with red 0x36 is counted only when it is fully
    // opaque.
    return qRed(color) == 0x36 && qGreen(color) == 0x42 && qBlue(color) == 0x5A;
}

bool looksDark(const QIcon& icon)
{
    const QRgb color = dominantIconColor(icon);
    // Together with the counting rule this accepts white with an alpha from 101 to 199; a fully
    // opaque white icon does not pass.
    return qRed(color) == 255 && qGreen(color) == 255 && qBlue(color) == 255 && qAlpha(color) < 200;
}

class TaskPaneCommandTest : public WidgetLeakCheck
{
protected:
    void SetUp() override
    {
        // The skin is in place before any command exists, because a command picks its first icon
        // by the skin it finds.
        host.application().skinObject = &skin;
        window = std::make_unique<HostMainWindow>();
        container = new HostTaskPaneContainer(window.get());
        window->setTaskPaneContainer(container);
    }
    void TearDown() override
    {
        // The window goes first and takes its child commands and container along, so the base
        // class's TearDown runs after they are gone.
        window.reset();
        WidgetLeakCheck::TearDown();
    }

    // The window is the command's parent and deletes it, so a test deletes a command itself only
    // when its end is the subject.
    KTaskPaneCommand* makeCommand() { return new KTaskPaneCommand(window.get(), window.get()); }

    FakeHost host;
    fakehost::FakeUsageEvents usageEvents;
    HostSkin skin;
    std::unique_ptr<HostMainWindow> window;
    // The container belongs to the window; a QPointer turns null when the window deletes it.
    QPointer<HostTaskPaneContainer> container;
};

} // namespace

TEST_F(TaskPaneCommandTest, IdentifiesItselfToTheHostsFramework)
{
    KTaskPaneCommand* command = makeCommand();
    EXPECT_EQ(command->parent(), window.get());
    EXPECT_EQ(command->hostWindow(), window.get());
    EXPECT_EQ(command->alias(), QStringLiteral("TpMiniProgram"));
    EXPECT_EQ(command->shortHint(), QStringLiteral("MiniProgram"));
    EXPECT_EQ(command->taskPaneType(), 24610);
    EXPECT_TRUE(command->isDefaultVisible());
    EXPECT_TRUE(command->isVisible());
    ASSERT_NE(command->taskPaneWidget(), nullptr);
    // The widget exists from the start but has no parent until the host requests it.
    EXPECT_EQ(command->taskPaneWidget()->parent(), nullptr);
    EXPECT_EQ(command->buttonMenu(), nullptr);
}

TEST_F(TaskPaneCommandTest, DeclaresItsSignalThenItsSkinSlot)
{
    const QMetaObject& meta = KTaskPaneCommand::staticMetaObject;
    // Counting from methodOffset() leaves out inherited methods. moc lists signals before slots,
    // so the signal comes first, and any further signal, slot or invokable method changes the
    // count of 2.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 2);
    const QMetaMethod signal = meta.method(meta.methodOffset());
    const QMetaMethod slot = meta.method(meta.methodOffset() + 1);
    EXPECT_EQ(signal.methodType(), QMetaMethod::Signal);
    EXPECT_EQ(signal.methodSignature(), QByteArray("aboutToClose(HostMainWindow*)"));
    EXPECT_EQ(slot.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(slot.access(), QMetaMethod::Private);
    EXPECT_EQ(slot.methodSignature(), QByteArray("onSkinChanged()"));
}

TEST_F(TaskPaneCommandTest, ItsIconFollowsEverySkinChange)
{
    KTaskPaneCommand* command = makeCommand();
    EXPECT_TRUE(looksLight(command->icon()));
    EXPECT_FALSE(looksDark(command->icon()));
    // No events are processed between the change and the check, so the icon must be replaced
    // within the setDarkSkin call. Switching back and forth shows that the command keeps listening
    // after the first change.
    skin.setDarkSkin(true);
    EXPECT_TRUE(looksDark(command->icon()));
    EXPECT_FALSE(looksLight(command->icon()));
    skin.setDarkSkin(false);
    EXPECT_TRUE(looksLight(command->icon()));
    skin.setDarkSkin(true);
    EXPECT_TRUE(looksDark(command->icon()));
}

TEST_F(TaskPaneCommandTest, StartsWithTheDarkIconInTheDarkSkinAndTheLightOneWithoutSkin)
{
    skin.setDarkSkin(true);
    KTaskPaneCommand* dark = makeCommand();
    EXPECT_TRUE(looksDark(dark->icon()));
    // Without a skin object the command must neither fail nor keep to dark: it falls back to the
    // light icon.
    host.application().skinObject = nullptr;
    KTaskPaneCommand* light = makeCommand();
    EXPECT_TRUE(looksLight(light->icon()));
}

TEST_F(TaskPaneCommandTest, EachClickPostsOneEventAfterTheHostShowedThePane)
{
    KTaskPaneCommand* command = makeCommand();
    container->addCommand(command);
    container->hide();
    // Container and command are both hidden beforehand, so the checks after the trigger show that
    // the click itself brought them back.
    command->setVisible(false);
    // What had happened when the base trigger behaviour announced the click.
    std::vector<std::size_t> eventsAtTrigger;
    std::vector<bool> paneShownAtTrigger;
    QObject::connect(command, &HostCommand::triggered, [&] {
        eventsAtTrigger.push_back(usageEvents.events.size());
        paneShownAtTrigger.push_back(!container->isHidden());
    });

    command->trigger();

    EXPECT_TRUE(command->isVisible());
    EXPECT_FALSE(container->isHidden());
    EXPECT_EQ(container->activeItem(), command);
    ASSERT_EQ(usageEvents.events.size(), 1u);
    EXPECT_EQ(usageEvents.events[0].name, QStringLiteral("vas_taskpane_buttonclick"));
    // Exactly two parameters are allowed. The value of dll_ver is left open and only its presence
    // is required, while plg_ver must be "1".
    EXPECT_EQ(usageEvents.events[0].parameters.keys().size(), 2);
    EXPECT_TRUE(usageEvents.events[0].parameters.contains(QStringLiteral("dll_ver")));
    EXPECT_EQ(usageEvents.events[0].parameters.value(QStringLiteral("plg_ver")),
              QStringLiteral("1"));

    // The second click comes through the container's button, not through trigger(), and must add
    // one event as well, not two.
    container->paneButton(command)->click();
    EXPECT_EQ(usageEvents.events.size(), 2u);
    // The first click saw 0 events and the second saw the 1 left by the first, so each event is
    // posted after the triggered signal. Posting before it would give 1 and 2.
    EXPECT_EQ(eventsAtTrigger, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(paneShownAtTrigger, (std::vector<bool>{true, true}));
}

TEST_F(TaskPaneCommandTest, HandsTheOneWidgetToEachRequestingParent)
{
    KTaskPaneCommand* command = makeCommand();
    QWidget first;
    QWidget second;
    QWidget* given = command->requestWidget(&first);
    EXPECT_EQ(given, command->taskPaneWidget());
    EXPECT_EQ(given->parent(), &first);
    EXPECT_EQ(command->requestWidget(&second), given);
    // The widget ends as a child of `second` and is destroyed with it when the test returns,
    // before the window deletes the command. The command must therefore cope with losing it.
    EXPECT_EQ(given->parent(), &second);
}

TEST_F(TaskPaneCommandTest, AnswersNullOnceTheHostDestroyedTheWidget)
{
    KTaskPaneCommand* command = makeCommand();
    QWidget parent;
    command->requestWidget(&parent);
    // The widget is deleted from outside, as a parent would do it, so the command must not keep a
    // dangling pointer.
    delete command->taskPaneWidget();
    EXPECT_EQ(command->taskPaneWidget(), nullptr);
    EXPECT_EQ(command->requestWidget(&parent), nullptr);
}

TEST_F(TaskPaneCommandTest, AnnouncesItsEndWhileStillWhole)
{
    KTaskPaneCommand* command = makeCommand();
    HostMainWindow* announced = nullptr;
    bool widgetReachable = false;
    QObject::connect(command, &KTaskPaneCommand::aboutToClose, [&](HostMainWindow* mainWindow) {
        announced = mainWindow;
        // Runs during the command's destruction. The flag stays false if the signal comes only
        // after the widget has been let go.
        widgetReachable = command->taskPaneWidget() != nullptr;
    });
    QPointer<tessel::KTaskPaneWidget> widget = command->taskPaneWidget();
    delete command;
    EXPECT_EQ(announced, window.get());
    EXPECT_TRUE(widgetReachable);
    // Allows the command to drop its widget through deleteLater(), which takes effect only when
    // deferred deletions are processed.
    flushDeferredDeletes();
    EXPECT_TRUE(widget.isNull()) << "a widget the host never took goes with its command";
}

TEST_F(TaskPaneCommandTest, LeavesAWidgetTheHostTookToItsNewParent)
{
    KTaskPaneCommand* command = makeCommand();
    QWidget parent;
    QPointer<QWidget> widget = command->requestWidget(&parent);
    delete command;
    flushDeferredDeletes();
    // The flush above matters here too: without it a widget wrongly scheduled for deletion would
    // still look alive.
    EXPECT_FALSE(widget.isNull());
}
