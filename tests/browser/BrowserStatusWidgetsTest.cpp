// The loading and failure pages: layout, looks from the theme or the defaults at 100 % and 150 %
// in both skins, the spinner's animation and the reload link.

#include "FakeHost.h"
#include "WidgetPictures.h"
#include "WithoutService.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingSpinWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "host/ui/HostDrawHelper.h"
#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"
#include "host/ui/HostThemeLoader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

using fakehost::FakeHost;
using tessel::KBrowserErrorWidget;
using tessel::KBrowserLoadingSpinWidget;
using tessel::KBrowserLoadingWidget;

// The default colours, used when no theme entry applies. Tests compare painted pixels with them,
// so a changed widget default has to be changed here too.
const QColor lightBackground(0xF5, 0xF7, 0xF9);
const QColor darkBackground(0x1E, 0x1E, 0x1E);
const QColor lightText(0x4F, 0x5D, 0x79);
// White at alpha 153 is 60 % opaque. A picture shows it mixed with the background, a palette shows
// it unmixed, so the tests blend it for pixels and use it as it stands for palettes.
const QColor darkText(255, 255, 255, 153);
const QColor reloadBlue(0x49, 0x8F, 0xF2);

struct Look
{
    double scale;
    bool dark;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside Look. Look{1.5,
// true} prints as "dark at 150 %".
void PrintTo(const Look& value, std::ostream* out)
{
    *out << (value.dark ? "dark" : "light") << " at " << value.scale * 100 << " %";
}

// Makes the test's name suffix, which GoogleTest wants unique and made of letters, digits or
// underscores. Look{1.5, true} gives "DarkAt150". Every scale above 1 gives "At150", so a further
// scale such as 2.0 would clash until this tells them apart.
std::string lookName(const ::testing::TestParamInfo<Look>& info)
{
    return std::string(info.param.dark ? "Dark" : "Light") +
           (info.param.scale > 1 ? "At150" : "At100");
}

// Shows a widget at a fixed size with its layout settled, so it can be pictured.
template <class Widget>
void settle(Widget& widget, int width, int height)
{
    widget.resize(width, height);
    widget.show();
    // A layout normally places its children on a posted event. Activating it now and then sending
    // what is queued gives the children their final geometry before a test reads it.
    if (widget.layout())
        widget.layout()->activate();
    QCoreApplication::sendPostedEvents();
}

// Lends the fake application a skin and holds the expected colours and lengths for the current
// look. Tests change the skin or scale and then compare what the widgets paint with background(),
// text() and scaled().
class StatusWidgetsFixture : public ::testing::Test
{
protected:
    void SetUp() override { host.application().skinObject = &skin; }
    // The scale factor is static and outlives the test, so without this reset the next test would
    // start at the last scale used.
    void TearDown() override { HostStyle::setScaleFactor(1.0); }

    void apply(const Look& look)
    {
        HostStyle::setScaleFactor(look.scale);
        skin.setDarkSkin(look.dark);
    }
    // Drops any fraction that scaling leaves, since widget sizes are whole pixels.
    int scaled(double length) const { return int(HostStyle::scale(length)); }
    QColor background() const { return skin.isDarkSkin() ? darkBackground : lightBackground; }
    // The dark text is translucent and has to be mixed with its background to match a pixel; the
    // light text is opaque and needs no mixing.
    QColor text() const { return skin.isDarkSkin() ? blend(darkText, darkBackground) : lightText; }

    FakeHost host;
    HostSkin skin;
};

class StatusWidgetLooks : public StatusWidgetsFixture, public ::testing::WithParamInterface<Look>
{
protected:
    void SetUp() override
    {
        // The override hides the base version, which hands the skin to the application. Both steps
        // run before the test body, so a page is built in the look it is tested in.
        StatusWidgetsFixture::SetUp();
        apply(GetParam());
    }
};

// A point on the spinner's ring (radius 14 of 32) at `clockDegrees` from twelve o'clock.
QPoint ringPoint(const QWidget* spinner, double clockDegrees)
{
    // Geometry is in the parent's coordinates, so the point fits a picture of the spinner's parent
    // and not one of the spinner itself.
    const QRect area = spinner->geometry();
    // The scale is read off the real width: a spinner 48 wide gives 1.5 and a ring radius of 21.
    const double s = area.width() / 32.0;
    const double radians = clockDegrees * M_PI / 180.0;
    // Clock angles start at the top and y grows downwards, hence sine for x and minus cosine for
    // y. A 32-pixel spinner at (134, 50) has its centre at (150, 66), and 90 degrees gives (164,
    // 66).
    return QPoint(int(area.left() + area.width() / 2.0 + 14 * s * std::sin(radians)),
                  int(area.top() + area.height() / 2.0 - 14 * s * std::cos(radians)));
}

TEST_P(StatusWidgetLooks, LoadingPageShowsSpinnerAboveTextOnTheDefaultBackground)
{
    KBrowserLoadingWidget page;
    HostDrawHelper::setThemeClassName(&page, QStringLiteral("TaskPaneLoadingWidget"));
    settle(page, 300, 240);
    const QImage picture = renderWidget(&page);

    // Two opposite corners of the 300 by 240 page show that the background reaches all the way
    // across.
    EXPECT_TRUE(pixelIs(picture, 1, 1, background()));
    EXPECT_TRUE(pixelIs(picture, 298, 238, background()));

    KBrowserLoadingSpinWidget* spinner = page.spinWidget();
    auto* label = page.findChild<QLabel*>(QStringLiteral("textLabel"));
    ASSERT_TRUE(spinner && label);
    EXPECT_EQ(spinner->size(), QSize(scaled(32), scaled(32)));
    EXPECT_EQ(label->height(), scaled(22));
    EXPECT_EQ(label->text(), QStringLiteral("Loading"));
    // QRect::center() rounds to whole pixels: an even width of 32 starting at 134 ends at 165 and
    // gives 149, so one pixel of difference is allowed.
    EXPECT_NEAR(spinner->geometry().center().x(), 150, 1);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a spinner ending at
    // row 81 and a label starting at row 91 have 9 free rows between them.
    EXPECT_EQ(label->geometry().top() - spinner->geometry().bottom() - 1, scaled(9));
    EXPECT_EQ(label->font().pixelSize(), scaled(14));
    EXPECT_EQ(label->font().family(), QStringLiteral("Microsoft YaHei"));

    // The arc runs from twelve o'clock clockwise; nine o'clock shows the faint ring.
    const QColor arc = skin.isDarkSkin() ? blend(QColor(0x49, 0x8F, 0xF2, 217), darkBackground)
                                         : QColor(0x41, 0x7F, 0xF9);
    // The ring is translucent, with alpha 51 in the dark skin and 31 in the light one, so each is
    // mixed with its own background before comparing.
    const QColor ring = skin.isDarkSkin() ? blend(QColor(255, 255, 255, 51), darkBackground)
                                          : blend(QColor(0x36, 0x42, 0x5A, 31), lightBackground);
    const QPoint three = ringPoint(spinner, 90);
    const QPoint nine = ringPoint(spinner, 270);
    EXPECT_TRUE(pixelIs(picture, three.x(), three.y(), arc, 24));
    EXPECT_TRUE(pixelIs(picture, nine.x(), nine.y(), ring, 12));

    // Antialiasing mixes thin strokes with the background, so no fixed point surely has the text
    // colour. The strongest pixel in the label is compared instead, with room for 40.
    EXPECT_LE(colourDistance(strongestPixel(picture, label->geometry(), background()), text()), 40);
}

TEST_P(StatusWidgetLooks, FailurePageShowsImageTextAndReloadLink)
{
    KBrowserErrorWidget page;
    HostDrawHelper::setThemeClassName(&page, QStringLiteral("TaskPaneErrorWidget"));
    settle(page, 300, 300);
    // Painting is what brings the labels up to date with the skin, so the picture is taken before
    // their contents are read.
    const QImage picture = renderWidget(&page);

    EXPECT_TRUE(pixelIs(picture, 1, 1, background()));
    EXPECT_TRUE(pixelIs(picture, 298, 298, background()));

    auto* image = page.findChild<QLabel*>(QStringLiteral("imageLabel"));
    auto* text = page.findChild<QLabel*>(QStringLiteral("textLabel"));
    auto* link = page.findChild<QLabel*>(QStringLiteral("linkLabel"));
    ASSERT_TRUE(image && text && link);
    // The label and its pixmap are both measured, so a picture that was merely stretched or left
    // at its 100 % size would show.
    EXPECT_EQ(image->size(), QSize(scaled(80), scaled(80)));
    EXPECT_EQ(image->pixmap(Qt::ReturnByValue).width(), scaled(80));
    EXPECT_EQ(text->height(), scaled(22));
    EXPECT_EQ(link->height(), scaled(22));
    EXPECT_EQ(text->geometry().top() - image->geometry().bottom() - 1, scaled(6));
    // The link starts on the very next row after the text, with no gap at any scale.
    EXPECT_EQ(link->geometry().top(), text->geometry().bottom() + 1);

    // The failure picture's blue badge, the text colour and the link colour.
    EXPECT_GT(pixelsNear(picture, image->geometry(), QColor(0x63, 0x97, 0xFF), 30), 0);
    // The local label named text hides the fixture's method, so the call needs this->.
    EXPECT_LE(colourDistance(strongestPixel(picture, text->geometry(), background()), this->text()),
              40);
    // The link colour is the same in both skins, unlike the text colour above it.
    EXPECT_LE(colourDistance(strongestPixel(picture, link->geometry(), background()), reloadBlue),
              40);
    EXPECT_EQ(text->text(), QStringLiteral("Load Failed"));
    EXPECT_TRUE(link->text().contains(QStringLiteral("color:#498ff2;text-decoration: none;")));
}

INSTANTIATE_TEST_SUITE_P(AllLooks, StatusWidgetLooks,
                         ::testing::Values(Look{1.0, false}, Look{1.5, false}, Look{1.0, true},
                                           Look{1.5, true}),
                         lookName);

TEST_F(StatusWidgetsFixture, ReloadLinkFollowsTheExactTemplate)
{
    KBrowserErrorWidget page;
    const QString html = page.reloadLinkHtml();
    // Anchored at both ends, so any extra markup fails. The size alone is left open, because it
    // depends on the font in use.
    const QRegularExpression shape(
        QStringLiteral("^<p style=\"font-size:(\\d+)px;font-family:'Microsoft YaHei';\"><a "
                       "href='BrowserWidgetReLoad' style=\"color:#498ff2;text-decoration: "
                       "none;\">ReLoad</a></p>$"));
    const QRegularExpressionMatch match = shape.match(html);
    ASSERT_TRUE(match.hasMatch()) << html.toStdString();
    // A fallback font without a pixel size of its own still gives a real size.
    EXPECT_GT(match.captured(1).toInt(), 0);
}

// Gives 0 when the size is missing, because an empty capture converts to 0; callers check for a
// value above 0 first.
int reloadLinkPixelSize(const KBrowserErrorWidget& page)
{
    static const QRegularExpression size(QStringLiteral("font-size:(\\d+)px;"));
    return size.match(page.reloadLinkHtml()).captured(1).toInt();
}

TEST_F(StatusWidgetsFixture, ReloadLinkWithoutAThemeFontGrowsWithTheScaleLikeTheText)
{
    KBrowserErrorWidget page;
    HostDrawHelper::setThemeClassName(&page, QStringLiteral("TaskPaneErrorWidget"));
    const int atOne = reloadLinkPixelSize(page);
    ASSERT_GT(atOne, 0);
    for (const double scale : {1.25, 1.5, 2.0}) {
        // The same page is asked again after each change, so the size has to be worked out on
        // every call and not kept from construction. With 9 at 100 %, the expected sizes are 11,
        // 13 and 18, fractions cut off.
        HostStyle::setScaleFactor(scale);
        EXPECT_EQ(reloadLinkPixelSize(page), int(scale * atOne)) << "at " << scale * 100 << " %";
    }
}

// Writes a small theme to a temporary file, loads it and registers it for the length of one test,
// so that pages with a matching class name find its entries.
class ThemedStatusWidgets : public StatusWidgetsFixture
{
protected:
    void SetUp() override
    {
        StatusWidgetsFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("theme.kuip"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A section is named after the theme class, with "-dark" added for the dark skin. In the
        // font string -1 leaves the point size unset and 16 is the pixel size. The dark section
        // has a background and nothing else, which is what lets the test see the fallback.
        file.write("[DialogErrorWidget]\n"
                   "background=#102030\n"
                   "text=#405060\n"
                   "reload-text=#AA5500\n"
                   "text.font=\"Sans,-1,16,5,50,0,0,0,0,0\"\n"
                   "[DialogErrorWidget-dark]\n"
                   "background=#203040\n");
        // Closing writes out the buffered text; the loader opens the file by its path and could
        // otherwise read it incomplete.
        file.close();
        loader = QSharedPointer<HostThemeLoader>::create();
        ASSERT_TRUE(loader->setupFromFile(path, {}, false, false));
        HostDrawHelper::registerSubTheme(QStringLiteral("browser-test"), loader);
    }
    void TearDown() override
    {
        // The registration is shared beyond this fixture, so leaving it would let these colours
        // reach later tests that use the same class name.
        HostDrawHelper::unregisterSubTheme(QStringLiteral("browser-test"), loader);
        StatusWidgetsFixture::TearDown();
    }

    QTemporaryDir folder;
    QSharedPointer<HostThemeLoader> loader;
};

TEST_F(ThemedStatusWidgets, ThemeEntriesReplaceTheDefaultsInTheirSkin)
{
    apply({1.5, false});
    KBrowserErrorWidget page;
    // This name selects the section written in SetUp; the looks tests use names without a section
    // here and so get the defaults.
    HostDrawHelper::setThemeClassName(&page, QStringLiteral("DialogErrorWidget"));
    settle(page, 300, 300);
    QImage picture = renderWidget(&page);
    auto* text = page.findChild<QLabel*>(QStringLiteral("textLabel"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(pixelIs(picture, 1, 1, QColor(0x10, 0x20, 0x30)));
    // The theme's 16 pixels at 150 % are 24.
    EXPECT_EQ(text->font().pixelSize(), 24);
    EXPECT_EQ(text->palette().color(QPalette::Active, QPalette::WindowText),
              QColor(0x40, 0x50, 0x60));
    // The theme sets size and colour, but the family stays the template's own although the theme
    // font names Sans. The colour comes out in lower case.
    EXPECT_EQ(page.reloadLinkHtml(),
              QStringLiteral("<p style=\"font-size:24px;font-family:'Microsoft YaHei';\"><a "
                             "href='BrowserWidgetReLoad' style=\"color:#aa5500;text-decoration: "
                             "none;\">ReLoad</a></p>"));

    // The dark skin looks under "-dark" and falls back to the defaults for what it lacks.
    skin.setDarkSkin(true);
    picture = renderWidget(&page);
    EXPECT_TRUE(pixelIs(picture, 1, 1, QColor(0x20, 0x30, 0x40)));
    // Palette colours are not mixed with anything, so the translucent colour is compared directly.
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::WindowText), darkText);
    // The default 14 at 150 % is 21. A result of 24 would mean that the light section's font had
    // leaked into the dark skin.
    EXPECT_EQ(text->font().pixelSize(), 21);
    EXPECT_TRUE(page.reloadLinkHtml().contains(QStringLiteral("color:#498ff2;")));
}

TEST_F(StatusWidgetsFixture, SkinSwitchShowsAtTheNextPaintWithoutOtherCalls)
{
    KBrowserLoadingWidget loading;
    KBrowserErrorWidget failure;
    settle(loading, 200, 200);
    settle(failure, 200, 200);
    auto* image = failure.findChild<QLabel*>(QStringLiteral("imageLabel"));
    ASSERT_TRUE(image);
    renderWidget(&failure);
    // The cache key tells one pixmap from another without comparing pixels. The paint before it
    // makes sure that the light picture is in place.
    const qint64 lightImage = image->pixmap(Qt::ReturnByValue).cacheKey();

    skin.setDarkSkin(true);
    const QImage loadingPicture = renderWidget(&loading);
    const QImage failurePicture = renderWidget(&failure);
    EXPECT_TRUE(pixelIs(loadingPicture, 1, 1, darkBackground));
    EXPECT_TRUE(pixelIs(failurePicture, 1, 1, darkBackground));
    EXPECT_NE(image->pixmap(Qt::ReturnByValue).cacheKey(), lightImage);
    // The spinner is a widget of its own, so its ring is checked apart from the page's background.
    const QPoint nine = ringPoint(loading.spinWidget(), 270);
    EXPECT_TRUE(pixelIs(loadingPicture, nine.x(), nine.y(),
                        blend(QColor(255, 255, 255, 51), darkBackground), 12));
}

TEST_F(StatusWidgetsFixture, RepaintingTheFailurePageAsksForNoFurtherPaint)
{
    KBrowserErrorWidget page;
    settle(page, 200, 200);
    // The first paint may still fill the labels and so ask for more painting; that is let through
    // before counting starts.
    renderWidget(&page);
    QCoreApplication::sendPostedEvents();
    // Nothing the paint did may have scheduled another update of the page's labels.
    int paints = 0;
    struct PaintCounter : QObject
    {
        int* count;
        explicit PaintCounter(int* c)
            : count(c)
        {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            // Returning false passes the event on, so the page really paints while being counted.
            return false;
        }
    } counter(&paints);
    // The filter sits on the page alone. Updating a child without an opaque background also
    // repaints the parent beneath it, so label updates are counted too.
    page.installEventFilter(&counter);
    // Paints left over from showing the page run here and become the baseline.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    const int settled = paints;
    // One requested update gives one paint, however long the event loop runs afterwards.
    page.update();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    // A paint that changed a label would request another one, and the count would pass the
    // baseline by more than 1.
    EXPECT_EQ(paints, settled + 1);
}

class SpinnerAnimation : public StatusWidgetsFixture
{
protected:
    // Calls the timer's slot by name, so tests choose the number of steps without waiting. On the
    // same thread the call runs at once. Renaming onLoading, or making it a plain method, would
    // still compile but leave the angle unchanged.
    static void tick(KBrowserLoadingWidget& page, int times)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(&page, "onLoading");
    }
};

TEST_F(SpinnerAnimation, TimerRepeatsEvery27MsOnlyBetweenStartAndStop)
{
    KBrowserLoadingWidget page;
    auto* timer = page.findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 27);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_FALSE(page.isLoading());
    page.startLoading();
    EXPECT_TRUE(page.isLoading());
    // Hiding the page does not end the animation; that takes stopLoading(), which may also be
    // called twice.
    page.hide();
    EXPECT_TRUE(page.isLoading());
    page.stopLoading();
    EXPECT_FALSE(page.isLoading());
    page.stopLoading();
    EXPECT_FALSE(page.isLoading());
}

TEST_F(SpinnerAnimation, ThirtySixTicksReach360AndTheNextReturnsToZero)
{
    KBrowserLoadingWidget page;
    page.startLoading();
    tick(page, 1);
    EXPECT_EQ(page.spinWidget()->angle(), 10);
    // Together 36 steps of 10 degrees. The angle stops at 360 before wrapping, so the step after
    // it gives 0 and not 10.
    tick(page, 35);
    EXPECT_EQ(page.spinWidget()->angle(), 360);
    tick(page, 1);
    EXPECT_EQ(page.spinWidget()->angle(), 0);
    page.stopLoading();
}

TEST_F(SpinnerAnimation, AngleSurvivesStopAndStartResetsIt)
{
    KBrowserLoadingWidget page;
    page.startLoading();
    tick(page, 5);
    page.stopLoading();
    EXPECT_EQ(page.spinWidget()->angle(), 50);
    page.startLoading();
    EXPECT_EQ(page.spinWidget()->angle(), 0);
    tick(page, 3);
    // Starting while already running also goes back to 0 and keeps the animation going.
    page.startLoading();
    EXPECT_EQ(page.spinWidget()->angle(), 0);
    EXPECT_TRUE(page.isLoading());
    page.stopLoading();
}

TEST_F(SpinnerAnimation, TurnedSpinnerMovesTheArc)
{
    KBrowserLoadingWidget page;
    settle(page, 200, 200);
    KBrowserLoadingSpinWidget* spinner = page.spinWidget();
    const QPoint six = ringPoint(spinner, 180);
    const QColor arc(0x41, 0x7F, 0xF9);
    // Before any step six o'clock shows the faint ring, far from the arc's colour. Without this
    // check the later match would not prove that anything moved.
    EXPECT_GT(colourDistance(renderWidget(&page).pixelColor(six), arc), 100);
    page.startLoading();
    // Nine steps turn the spinner by 90 degrees, which carries the part of the arc at three
    // o'clock to six o'clock.
    tick(page, 9);
    EXPECT_TRUE(pixelIs(renderWidget(&page), six.x(), six.y(), arc, 24));
    page.stopLoading();
}

TEST_F(StatusWidgetsFixture, ClickOnTheReloadLinkRetriesOncePerClick)
{
    KBrowserErrorWidget page;
    settle(page, 300, 300);
    // The link label gets its text when the page is shown, so there is nothing to click before
    // that.
    renderWidget(&page);
    auto* link = page.findChild<QLabel*>(QStringLiteral("linkLabel"));
    ASSERT_TRUE(link);
    QSignalSpy retries(&page, SIGNAL(errorWidgetRetry()));
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    EXPECT_EQ(retries.count(), 1);
    // Any link target leads to a retry; the page does not compare it with the address in its
    // template.
    emit link->linkActivated(QStringLiteral("anything"));
    EXPECT_EQ(retries.count(), 2);
}

TEST_F(StatusWidgetsFixture, WithoutApplicationImagesAreEmptyAndNothingBreaks)
{
    // Declared before the pages, so they are built, painted and destroyed without an application.
    // They then use the light defaults.
    const fakehost::WithoutService<HostApplication> noApplication;
    KBrowserLoadingWidget loading;
    KBrowserErrorWidget failure;
    settle(loading, 100, 100);
    settle(failure, 100, 100);
    const QImage picture = renderWidget(&loading);
    EXPECT_TRUE(pixelIs(picture, 50, 1, lightBackground));
    renderWidget(&failure);
    EXPECT_TRUE(failure.findChild<QLabel*>(QStringLiteral("imageLabel"))
                    ->pixmap(Qt::ReturnByValue)
                    .isNull());
}

} // namespace
