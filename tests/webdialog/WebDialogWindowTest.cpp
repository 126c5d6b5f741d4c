// Pictures of the whole dialog: outline, border width, title bar and page area, at 100 % and
// 150 % in both skins.

#include "WebDialogTestSupport.h"
#include "WidgetPictures.h"

#include "host/ui/HostFrameAction.h"
#include "host/ui/HostShadowBorder.h"
#include "webdialog/KJSTitleBar.h"
#include "webdialog/WebDialogFunctions.h"

#include <QLayout>
#include <QPointer>

namespace {

using tessel::KJSWebDialog;

const QColor lightBackground(0xFF, 0xFF, 0xFF);
const QColor darkBackground(0x32, 0x32, 0x33);
// The border colours are translucent, so no pixel matches them directly and the checks blend them
// over the background first. Alpha 51 is 20 %, so on white the light border comes out near (215,
// 217, 222).
const QColor lightBorder(54, 66, 90, 51);
const QColor darkBorder(255, 255, 255, 76);
const QColor lightPage(0xF5, 0xF7, 0xF9);
const QColor darkPage(0x1E, 0x1E, 0x1E);
const QColor lightTitle(0x24, 0x2F, 0x44);
const QColor darkTitle(255, 255, 255, 242);

struct DialogLook
{
    double scale;
    bool dark;
    QSize size;     // device pixels, for a 500 by 300 request
    // The inset stays 1 pixel at both scales (498 = 500 - 2, 748 = 750 - 2), while the height
    // scales from 46 to 69.
    QRect titleBar; // in the dialog
    // The gap to the right edge scales: 498 - (458 + 16) = 24 at 100 %, 748 - (688 + 24) = 36 at
    // 150 %.
    QRect button;   // in the title bar
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogLook. A failing case then reads "dark at 150 %" instead of a byte dump.
void PrintTo(const DialogLook& value, std::ostream* out)
{
    *out << (value.dark ? "dark" : "light") << " at " << value.scale * 100 << " %";
}

class DialogLooks : public WebDialogFixture, public ::testing::WithParamInterface<DialogLook>
{
protected:
    void SetUp() override
    {
        // The base hands the skin to the host. Scale and skin are both set here, before the test
        // body creates the dialog.
        WebDialogFixture::SetUp();
        HostStyle::setScaleFactor(GetParam().scale);
        skin.setDarkSkin(GetParam().dark);
    }
};

TEST_P(DialogLooks, OutlineBorderTitleBarAndPageArea)
{
    const DialogLook& look = GetParam();
    ASSERT_TRUE(tessel::showDialog(QStringLiteral("https://example.test/"),
                                   QStringLiteral("Dialog title"), 500, 300, false));
    // Exactly one dialog must exist, as front() on an empty list is undefined.
    ASSERT_EQ(dialogHandler()->dialogs().size(), 1);
    QPointer<KJSWebDialog> dialog = dialogHandler()->dialogs().front();
    ASSERT_EQ(dialog->size(), look.size);
    // Queued events go first, then the layout is forced, so the geometries below are final without
    // running an event loop.
    QCoreApplication::sendPostedEvents();
    dialog->layout()->activate();
    ASSERT_NE(dialog->titleBar(), nullptr);
    EXPECT_EQ(dialog->titleBar()->geometry(), look.titleBar);
    EXPECT_EQ(dialog->titleBar()->closeAction()->geometry(), look.button);

    const QColor background = look.dark ? darkBackground : lightBackground;
    const QColor border = look.dark ? darkBorder : lightBorder;
    const int w = look.size.width();
    const int h = look.size.height();
    const int midY = h / 2;

    // The window's own painting, over its background colour: a border 1 (scaled, not truncated)
    // wide inside the outline.
    const QImage own = renderWidget(dialog, {}, background);
    // The edges are sampled at their middles, away from the rounded corners. The tolerance of 2
    // absorbs rounding in the blend.
    EXPECT_TRUE(pixelIs(own, 0, midY, blend(border, background), 2));
    EXPECT_TRUE(pixelIs(own, w - 1, midY, blend(border, background), 2));
    EXPECT_TRUE(pixelIs(own, w / 2, 0, blend(border, background), 2));
    EXPECT_TRUE(pixelIs(own, w / 2, h - 1, blend(border, background), 2));
    // At 150 % the border is 1.5 pixels wide: pixel 0 is fully covered, pixel 1 half covered and
    // so drawn with half the alpha, and pixel 2 is plain background.
    if (look.scale > 1) {
        QColor half = border;
        half.setAlphaF(border.alphaF() / 2);
        EXPECT_TRUE(pixelIs(own, 1, midY, blend(half, background), 3));
        EXPECT_TRUE(pixelIs(own, w - 2, midY, blend(half, background), 3));
        EXPECT_TRUE(pixelIs(own, 2, midY, background));
    } else {
        EXPECT_TRUE(pixelIs(own, 1, midY, background));
    }
    EXPECT_TRUE(pixelIs(own, w / 2, midY, background));
    // Rounded corners: the corner pixel is not a full border pixel.
    EXPECT_FALSE(pixelIs(own, 0, 0, blend(border, background), 2));

    // Everything: the title bar on the dialog's background, the loading page below it.
    const QImage all = renderWidget(dialog, QWidget::DrawChildren, background);
    const QRect bar = look.titleBar;
    EXPECT_TRUE(pixelIs(all, bar.left() + 5, bar.top() + 5, background));
    EXPECT_TRUE(pixelIs(all, w / 2, bar.bottom() + 10, look.dark ? darkPage : lightPage));
    // The border must survive with the children drawn, so neither title bar nor page may cover it.
    EXPECT_TRUE(pixelIs(all, 0, midY, blend(border, background), 2));
    const int m = int(HostStyle::scale(24));
    // The area ends short of the button, so only title text is measured. At 100 % it covers x from
    // 25 to 450, and the button starts at 459.
    const QRect title(bar.left() + m, bar.top() + int(HostStyle::scale(18)) - 1,
                      bar.width() - 3 * m, int(HostStyle::scale(28)));
    // Antialiased text seldom reaches its exact colour, hence the wide limit of 40. The dark title
    // is translucent and is blended first; the light one is opaque.
    EXPECT_LE(colourDistance(strongestPixel(all, title, background),
                             look.dark ? blend(darkTitle, darkBackground) : lightTitle),
              40);
    // The expected button rectangle is relative to the title bar, so it is moved into dialog
    // coordinates: x 458 becomes 459.
    const QRect button = look.button.translated(bar.topLeft());
    EXPECT_GT(colourDistance(strongestPixel(all, button, background), background), 60);
    // TearDown() reports any dialog still open, so the test closes its own and runs the deferred
    // delete.
    dialog->onClose();
    flushDeferredDeletes();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Looks, DialogLooks, ::testing::Values(
    DialogLook{1.0, false, {500, 300}, QRect(1, 1, 498, 46), QRect(458, 24, 16, 16)},
    DialogLook{1.0, true, {500, 300}, QRect(1, 1, 498, 46), QRect(458, 24, 16, 16)},
    DialogLook{1.5, false, {750, 450}, QRect(1, 1, 748, 69), QRect(688, 36, 24, 24)},
    DialogLook{1.5, true, {750, 450}, QRect(1, 1, 748, 69), QRect(688, 36, 24, 24)}),
    [](const ::testing::TestParamInfo<DialogLook>& param) {
        // Test name suffixes must be unique and free of spaces and punctuation, as in "DarkAt150".
        return std::string(param.param.dark ? "Dark" : "Light") +
               (param.param.scale > 1 ? "At150" : "At100");
    });
// clang-format on

class DialogWindow : public WebDialogFixture
{};

TEST_F(DialogWindow, WithoutBorderThereIsNoMarginAndNoBorder)
{
    auto* dialog = new KJSWebDialog(nullptr, QStringLiteral("https://example.test/"),
                                    QStringLiteral("T"), 500, 300, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(dialog->drawBorder());
    dialog->setDrawBorder(false);
    dialog->show();
    dialog->layout()->activate();
    EXPECT_EQ(dialog->titleBar()->geometry(), QRect(0, 0, 500, 46));
    // The black backdrop shows that the dialog paints its own background: an unpainted pixel would
    // stay black, and a border would tint the one at x = 0.
    const QImage own = renderWidget(dialog, {}, Qt::black);
    EXPECT_TRUE(pixelIs(own, 0, 150, lightBackground));
    delete dialog;
}

TEST_F(DialogWindow, ShadowSurroundsTheShownDialogAndTakesNoInput)
{
    QPointer<KJSWebDialog> dialog = dialogHandler()->showDialog(
        QStringLiteral("https://example.test/"), QStringLiteral("T"), 500, 300, false);
    auto* shadow = dialog->findChild<HostShadowBorder*>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->shadowWidth(), 26);
    EXPECT_FALSE(shadow->isResizable());
    EXPECT_TRUE(shadow->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(shadow->isVisible());
    // The shadow reaches 26 pixels past the frame on every side, so a 500 by 300 frame gives 552
    // by 352. The same must hold right after a move, with no events processed in between.
    EXPECT_EQ(shadow->geometry(), dialog->frameGeometry().adjusted(-26, -26, 26, 26));
    dialog->move(dialog->pos() + QPoint(15, 5));
    EXPECT_EQ(shadow->geometry(), dialog->frameGeometry().adjusted(-26, -26, 26, 26));
    // Only the ring belongs to the shadow's window: the dialog inside it stays uncovered.
    const QRegion ring =
        QRegion(shadow->rect()).subtracted(QRegion(shadow->rect().adjusted(26, 26, -26, -26)));
    EXPECT_EQ(shadow->mask(), ring);
    // A new size needs a new mask; a stale one would leave the hole at the old size and cover part
    // of the dialog.
    dialog->resize(dialog->size() + QSize(40, 20));
    EXPECT_EQ(
        shadow->mask(),
        QRegion(shadow->rect()).subtracted(QRegion(shadow->rect().adjusted(26, 26, -26, -26))));
    EXPECT_FALSE(shadow->mask().contains(shadow->mapFromGlobal(dialog->geometry().center())));
    dialog->hide();
    EXPECT_FALSE(shadow->isVisible());
    dialog->onClose();
    flushDeferredDeletes();
}

} // namespace
