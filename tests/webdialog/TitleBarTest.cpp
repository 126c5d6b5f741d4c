// The dialog title bar on its own: geometry, looks, hover and press on the close button, the
// caption hit test and dragging the window by the bar.

#include "WebDialogTestSupport.h"
#include "WidgetPictures.h"

#include "host/ui/HostFrameAction.h"
#include "host/ui/HostHitTestEvent.h"
#include "webdialog/KJSTitleBar.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

using tessel::KJSTitleBar;

// Feeds a real title bar widget hand-made mouse events and checks what it paints, which signals it
// emits and what it answers to hit tests. BarWindow shows the bar in a window of its own, send and
// click deliver events straight to it, and the looks tests render it to an image and compare
// pixels with the colours below. Two parameterised suites run over a table of scales and skins and
// a table of press and release positions. The window has to be shown before a test uses the close
// button, because a bar that was never shown has none.
const QColor lightBackground(0xFF, 0xFF, 0xFF);
const QColor darkBackground(0x32, 0x32, 0x33);
const QColor lightTitle(0x24, 0x2F, 0x44);
// This and the dark cross are translucent white, so tests blend them with the dark background
// before comparing with rendered pixels. For example, alpha 102 over 0x32 gives about 50 + 205 *
// 0.4 = 132.
const QColor darkTitle(255, 255, 255, 242);
const QColor lightCross(0x8B, 0x97, 0xAF);
const QColor darkCross(255, 255, 255, 102);
const QColor hoverCross(0xFB, 0x68, 0x5F);

// A frameless window holding a bar with the web dialog's margins, `width` wide.
class BarWindow
{
public:
    BarWindow(int width, const QString& title)
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        // The layout has no margins, so the bar spans the full window width and its margins alone
        // decide where title and button go.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new KJSTitleBar(&window);
        bar->setContentsMargins(int(HostStyle::scale(24)), int(HostStyle::scale(18)),
                                int(HostStyle::scale(24)), 0);
        bar->setTitle(title);
        layout->addWidget(bar);
        // The stretch takes the rest of the 200 high window, so the bar keeps its own height
        // instead of being pulled down to the bottom.
        layout->addStretch(1);
        window.resize(width, 200);
        window.move(100, 100);
        window.show();
        // Applies the layout now, so that geometry can be read without waiting for an event-loop
        // pass.
        layout->activate();
    }

    // Owns the layout and the bar as children. The bar pointer below is only a shortcut and is
    // valid as long as this window.
    QWidget window;
    KJSTitleBar* bar;
};

// Delivers the event synchronously, so the bar's signals and state changes have happened on
// return. The global position comes from where the widget is at this moment, which matters once a
// drag has moved the window.
void send(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, const QPoint& press, const QPoint& release,
           Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonPress, press, button, button);
    // On a release the button that changed is named, but the set of buttons still held no longer
    // contains it.
    send(widget, QEvent::MouseButtonRelease, release, button, Qt::NoButton);
}

struct BarLook
{
    double scale;
    bool dark;
    int barWidth;
    // Expected rectangle in bar coordinates, already scaled. At 100 % the left edge is 498 - 24 -
    // 16 = 458; at 150 % it is 748 - 36 - 24 = 688.
    QRect button;
};

void PrintTo(const BarLook& value, std::ostream* out)
{
    *out << (value.dark ? "dark" : "light") << " at " << value.scale * 100 << " %";
}

class TitleBarLooks : public WebDialogFixture, public ::testing::WithParamInterface<BarLook>
{
protected:
    // Scale and skin are set here, before the test body builds its BarWindow, whose margins are
    // computed from the scale in force at that time.
    void SetUp() override
    {
        WebDialogFixture::SetUp();
        HostStyle::setScaleFactor(GetParam().scale);
        skin.setDarkSkin(GetParam().dark);
    }
};

TEST_P(TitleBarLooks, PaintsBackgroundTitleAndCloseButtonWhereTheyBelong)
{
    const BarLook& look = GetParam();
    // The title is far wider than the bar, so that the clipping at the end of the text area is
    // really exercised.
    BarWindow frame(look.barWidth, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    KJSTitleBar* bar = frame.bar;
    EXPECT_EQ(bar->height(), int(HostStyle::scale(46)));
    EXPECT_EQ(bar->sizeHint(), QSize(look.barWidth, int(HostStyle::scale(46))));
    EXPECT_EQ(bar->property("qtspyName").toString(), QStringLiteral("KJSTitleBar"));
    ASSERT_NE(bar->closeAction(), nullptr);
    EXPECT_EQ(bar->closeAction()->geometry(), look.button);
    EXPECT_EQ(bar->closeAction()->property("qtspyName").toString(),
              QStringLiteral("KJSTitleBar_action"));

    const QImage picture = renderWidget(bar);
    const QColor background = look.dark ? darkBackground : lightBackground;
    const QColor title = look.dark ? blend(darkTitle, darkBackground) : lightTitle;
    const QColor cross = look.dark ? blend(darkCross, darkBackground) : lightCross;
    EXPECT_TRUE(pixelIs(picture, 5, 5, background));
    EXPECT_TRUE(pixelIs(picture, bar->width() - 5, bar->height() - 2, background));
    // The top corners are rounded, so the very corner is not the background.
    EXPECT_FALSE(pixelIs(picture, 0, 0, background));

    // The title fills its area, which ends 48 (scaled) before the right edge, and is clipped
    // there without an ellipsis.
    const int m = int(HostStyle::scale(24));
    // At 100 % this starts at x 24 and is 498 - 72 = 426 wide, so its last column is 449. The
    // strip after it then runs from 450 to 457, the 8 columns before the button.
    const QRect textArea(m, int(HostStyle::scale(18)) - 1, look.barWidth - 3 * m,
                         int(HostStyle::scale(28)));
    EXPECT_LE(colourDistance(strongestPixel(picture, textArea, background), title), 40);
    const QRect afterText(textArea.right() + 1, 0, look.button.left() - textArea.right() - 1,
                          bar->height());
    // With a tolerance of 0 the count reaches the full area only if no pixel of the title spills
    // into the strip.
    EXPECT_EQ(pixelsNear(picture, afterText, background, 0),
              afterText.width() * afterText.height());

    // The cross of the normal icon lies inside the button's rectangle and nowhere near it.
    EXPECT_LE(colourDistance(strongestPixel(picture, look.button, background), cross), 40);
    const QRect around = look.button.adjusted(-6, -6, 6, 6);
    // Area of the 6 pixel ring around the button: 28 * 28 - 16 * 16 = 528 at 100 %. Subtracting
    // the background pixels inside the button from those in the larger rectangle leaves the ring's
    // own, and all of them must be background.
    const int ringArea =
        around.width() * around.height() - look.button.width() * look.button.height();
    EXPECT_EQ(pixelsNear(picture, around, background, 0) -
                  pixelsNear(picture, look.button, background, 0),
              ringArea);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Looks, TitleBarLooks, ::testing::Values(
    BarLook{1.0, false, 498, QRect(458, 24, 16, 16)},
    BarLook{1.0, true, 498, QRect(458, 24, 16, 16)},
    BarLook{1.5, false, 748, QRect(688, 36, 24, 24)},
    BarLook{1.5, true, 748, QRect(688, 36, 24, 24)}),
    [](const ::testing::TestParamInfo<BarLook>& param) {
        // Yields names such as DarkAt150; GoogleTest allows no spaces or punctuation in them.
        return std::string(param.param.dark ? "Dark" : "Light") +
               (param.param.scale > 1 ? "At150" : "At100");
    });
// clang-format on

class TitleBar : public WebDialogFixture
{
protected:
    QRect button() const { return frame.bar->closeAction()->geometry(); }
    QColor crossColour()
    {
        // Renders afresh on each call, so it shows the present hover state. It measures against
        // the light background and therefore suits the light skin only.
        return strongestPixel(renderWidget(frame.bar), button(), lightBackground);
    }

    // Built together with the fixture object, so the bar is already shown before SetUp runs.
    BarWindow frame{498, QStringLiteral("Title")};
};

TEST_F(TitleBar, HoverShowsTheHoverIconAndLeavingRestoresTheNormalOne)
{
    KJSTitleBar* bar = frame.bar;
    send(bar, QEvent::MouseMove, button().center(), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(bar->closeAction()->hasState(QStyle::State_MouseOver));
    EXPECT_LE(colourDistance(crossColour(), hoverCross), 40);
    send(bar, QEvent::MouseMove, QPoint(100, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(bar->closeAction()->hasState(QStyle::State_MouseOver));
    EXPECT_LE(colourDistance(crossColour(), lightCross), 40);
    // The edges of the button count as on it.
    send(bar, QEvent::MouseMove, button().bottomRight(), Qt::NoButton, Qt::NoButton);
    // QRect::bottomRight is the last pixel inside the rectangle, so for a 16 wide button starting
    // at x 458 it is x 473, not 474.
    EXPECT_TRUE(bar->closeAction()->hasState(QStyle::State_MouseOver));
}

struct ClickCase
{
    const char* name;
    bool pressOnButton;
    bool releaseOnButton;
    Qt::MouseButton button;
    QStringList expected;
};

void PrintTo(const ClickCase& value, std::ostream* out)
{
    *out << value.name;
}

class TitleBarClicks : public TitleBar, public ::testing::WithParamInterface<ClickCase>
{};

TEST_P(TitleBarClicks, OnlyALeftClickThatStaysOnTheButtonCloses)
{
    KJSTitleBar* bar = frame.bar;
    QStringList seen;
    HostFrameAction* triggered = nullptr;
    // Both signals append to one list, so the comparison below also checks their order:
    // aboutToClose comes before trigger.
    QObject::connect(bar, &KJSTitleBar::aboutToClose, [&] { seen << "aboutToClose"; });
    QObject::connect(bar, &KJSTitleBar::trigger, [&](HostFrameAction* action) {
        seen << "trigger";
        triggered = action;
    });
    const QPoint on = button().center();
    const QPoint off(200, 20);
    click(bar, GetParam().pressOnButton ? on : off, GetParam().releaseOnButton ? on : off,
          GetParam().button);
    EXPECT_EQ(seen, GetParam().expected);
    // When nothing was emitted the pointer must still be null; otherwise the signal must have
    // carried the bar's own close action.
    EXPECT_EQ(triggered, seen.isEmpty() ? nullptr : bar->closeAction());
    EXPECT_FALSE(bar->closeAction()->hasState(QStyle::State_Sunken));
}

// clang-format off
const ClickCase clickCases[] = {
    {"PressAndReleaseOnTheButton", true, true, Qt::LeftButton, {"aboutToClose", "trigger"}},
    {"ReleaseOutside", true, false, Qt::LeftButton, {}},
    {"PressOutsideReleaseOnIt", false, true, Qt::LeftButton, {}},
    {"RightButton", true, true, Qt::RightButton, {}},
    {"MiddleButton", true, true, Qt::MiddleButton, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Clicks, TitleBarClicks, ::testing::ValuesIn(clickCases),
                         [](const ::testing::TestParamInfo<ClickCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(TitleBar, PressMarksTheButtonSunkenUntilRelease)
{
    KJSTitleBar* bar = frame.bar;
    send(bar, QEvent::MouseButtonPress, button().center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(bar->closeAction()->hasState(QStyle::State_Sunken));
    // The release lands far from the button and must still clear the sunken state.
    send(bar, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(bar->closeAction()->hasState(QStyle::State_Sunken));
}

TEST_F(TitleBar, EverywhereButTheButtonIsTheCaption)
{
    KJSTitleBar* bar = frame.bar;
    EXPECT_EQ(HostHitTestEvent::query(bar, QPoint(100, 20)), HostHitTestEvent::Caption);
    // A point in the lower left margin, outside the title text, is caption as well.
    EXPECT_EQ(HostHitTestEvent::query(bar, QPoint(2, 44)), HostHitTestEvent::Caption);
    EXPECT_EQ(HostHitTestEvent::query(bar, button().center()), HostHitTestEvent::Client);
    // Pins the number of the event type, so that renumbering it does not go unnoticed.
    EXPECT_EQ(int(HostHitTestEvent::HitTest), 0x8064);
}

TEST_F(TitleBar, DraggingTheCaptionMovesTheWindowAndTheButtonDoesNot)
{
    KJSTitleBar* bar = frame.bar;
    const QPoint start = frame.window.pos();
    send(bar, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton, Qt::LeftButton);
    send(bar, QEvent::MouseMove, QPoint(130, 45), Qt::NoButton, Qt::LeftButton);
    // The window has already moved by (30, 25), so the same local point now maps to a global one
    // that much further on. The release must not move the window again.
    send(bar, QEvent::MouseButtonRelease, QPoint(130, 45), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame.window.pos(), start + QPoint(30, 25));

    const QPoint moved = frame.window.pos();
    send(bar, QEvent::MouseButtonPress, button().center(), Qt::LeftButton, Qt::LeftButton);
    // The pointer leaves the button here, yet the window stays: the place of the press decides
    // whether a drag begins.
    send(bar, QEvent::MouseMove, button().center() + QPoint(-40, 10), Qt::NoButton, Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, button().center() + QPoint(-40, 10), Qt::LeftButton,
         Qt::NoButton);
    EXPECT_EQ(frame.window.pos(), moved);
}

TEST_F(TitleBar, SkinSwitchChangesColoursAndIconAtTheNextPaint)
{
    KJSTitleBar* bar = frame.bar;
    // The bar was built under the light skin, so this passes only if colours and icon are looked
    // up when painting.
    skin.setDarkSkin(true);
    const QImage picture = renderWidget(bar);
    EXPECT_TRUE(pixelIs(picture, 5, 5, darkBackground));
    EXPECT_LE(colourDistance(strongestPixel(picture, button(), darkBackground),
                             blend(darkCross, darkBackground)),
              40);
}

TEST(TitleBarBeforeShow, HasNoButtonAndIgnoresClicks)
{
    // Declared before the bar so that it exists first and is destroyed last.
    fakehost::FakeHost host;
    KJSTitleBar bar;
    bar.resize(498, 46);
    QStringList seen;
    QObject::connect(&bar, &KJSTitleBar::aboutToClose, [&] { seen << "aboutToClose"; });
    // The point lies where the button would be on a shown bar of this width, x 458 to 473 and y 24
    // to 39.
    click(&bar, QPoint(465, 30), QPoint(465, 30));
    send(&bar, QEvent::MouseMove, QPoint(465, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar.closeAction(), nullptr);
    EXPECT_TRUE(seen.isEmpty());
    // Nothing is compared here; painting just has to get through without a close action.
    renderWidget(&bar);
}

} // namespace
