/*
 * Draws embedded SVG icons into transparent images and checks chosen pixels against the expected
 * colour and opacity. Each case names a picture and a point in its viewBox units; render produces
 * the enlarged image, and the parameterised test turns the point into a pixel position and
 * compares it within a small tolerance. A separate test compares two whole pictures, which extends
 * the pixel checks of the light one to its dark counterpart.
 */
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Renders at four device pixels per viewBox unit and samples the pixel under a viewBox point.
constexpr int kPixelsPerUnit = 4;

// Draws the picture over a square image, so viewBox has to match the file's own size for the
// sample points to land where intended. A viewBox of 16 gives 64 by 64 pixels.
QImage render(const QString& name, int viewBox)
{
    QSvgRenderer renderer(QStringLiteral(":/icons_svg/24x24/Tessel/") + name +
                          QStringLiteral(".svg"));
    QImage image(viewBox * kPixelsPerUnit, viewBox * kPixelsPerUnit, QImage::Format_ARGB32);
    // A new QImage has undefined contents; without the fill, pixels the drawing leaves alone would
    // not reliably have alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Finishes the drawing and lets go of the image before it is handed out.
    painter.end();
    return image;
}

struct PixelCase
{
    const char* name;
    int viewBox;
    double x;
    double y;
    // Holds just red, green and blue; the expected opacity is in the alpha field, as these values
    // leave their own alpha byte at 0.
    QRgb colour; // ignored where alpha is 0
    int alpha;
    const char* what;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PixelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name << " " << c.what;
}

class IconPixel : public ::testing::TestWithParam<PixelCase>
{};

TEST_P(IconPixel, HasTheDrawnColourAndOpacity)
{
    const PixelCase& c = GetParam();
    const QImage image = render(QLatin1String(c.name), c.viewBox);
    // The conversion to int truncates, choosing the pixel that contains the point: 6.8 becomes
    // 27.2 and then 27, and 3.5 becomes exactly 14.
    const QColor pixel = image.pixelColor(int(c.x * kPixelsPerUnit), int(c.y * kPixelsPerUnit));
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    EXPECT_NEAR(pixel.alpha(), c.alpha, 3);
    // A fully transparent pixel has no meaningful colour, so the comparison stops at the opacity.
    if (c.alpha == 0)
        return;
    // Low opacities lose colour precision in the premultiplied rendering.
    const int tolerance = c.alpha < 64 ? 10 : 3;
    // At alpha 31 a premultiplied channel has 31 steps for 255 values, about 8 apart, so rounding
    // alone can shift a colour by some 4 units. That exceeds the usual tolerance of 3 but fits
    // within 10.
    EXPECT_NEAR(pixel.red(), qRed(c.colour), tolerance);
    EXPECT_NEAR(pixel.green(), qGreen(c.colour), tolerance);
    EXPECT_NEAR(pixel.blue(), qBlue(c.colour), tolerance);
}

// Alpha is the opacity times 255: 60 % gives 153 and 40 % gives 102. Where the 85 % arc covers the
// 20 % ring, the result is 0.85 + 0.20 × 0.15 = 0.88, or 224. Points just outside a shape, such as
// the rounded corners and the hole, pin its outline as well as its fill.
INSTANTIATE_TEST_SUITE_P(
    Shapes, IconPixel,
    ::testing::Values(
        PixelCase{"taskpane/miniprogram_light", 16, 3.5, 3.5, 0x36425A, 255, "top left quarter"},
        PixelCase{"taskpane/miniprogram_light", 16, 12.5, 3.5, 0x36425A, 255, "top right quarter"},
        PixelCase{"taskpane/miniprogram_light", 16, 3.5, 12.5, 0x36425A, 255, "bottom left"},
        PixelCase{"taskpane/miniprogram_light", 16, 12.5, 12.5, 0x36425A, 255, "bottom right"},
        PixelCase{"taskpane/miniprogram_light", 16, 6.8, 6.8, 0x36425A, 255, "square inner corner"},
        PixelCase{"taskpane/miniprogram_light", 16, 9.2, 9.2, 0x36425A, 255, "square inner corner"},
        PixelCase{"taskpane/miniprogram_light", 16, 1.2, 1.2, 0, 0, "rounded outer corner"},
        PixelCase{"taskpane/miniprogram_light", 16, 14.8, 14.8, 0, 0, "rounded outer corner"},
        PixelCase{"taskpane/miniprogram_light", 16, 8, 8, 0, 0, "gap at the centre"},
        PixelCase{"taskpane/miniprogram_dark", 16, 3.5, 3.5, 0xFFFFFF, 153, "60 % white"},
        PixelCase{"taskpane/miniprogram_dark", 16, 8, 8, 0, 0, "gap at the centre"},
        PixelCase{"webDialog/light_close_normal", 16, 8, 8, 0x8B97AF, 255, "crossing"},
        PixelCase{"webDialog/light_close_normal", 16, 13.8, 2.2, 0x8B97AF, 255, "rounded end"},
        PixelCase{"webDialog/light_close_normal", 16, 8, 3, 0, 0, "between the strokes"},
        PixelCase{"webDialog/light_close_normal", 16, 0.6, 0.6, 0, 0, "beyond the end"},
        PixelCase{"webDialog/dark_close_normal", 16, 8, 8, 0xFFFFFF, 102, "40 % white"},
        PixelCase{"webDialog/close_hover", 16, 8, 8, 0xFB685F, 255, "crossing"},
        PixelCase{"webDialog/close_click", 16, 8, 8, 0xE13C32, 255, "crossing"},
        PixelCase{"widget/loading_light", 32, 2, 16, 0x36425A, 31, "ring at nine o'clock"},
        PixelCase{"widget/loading_light", 32, 16, 30, 0x36425A, 31, "ring at six o'clock"},
        PixelCase{"widget/loading_light", 32, 16, 2.5, 0x417FF9, 255, "arc at twelve o'clock"},
        PixelCase{"widget/loading_light", 32, 30, 16, 0x417FF9, 255, "arc at three o'clock"},
        PixelCase{"widget/loading_light", 32, 16, 16, 0, 0, "hole"},
        PixelCase{"widget/loading_light", 32, 16, 10, 0, 0, "inside radius 12"},
        PixelCase{"widget/loading_dark", 32, 2, 16, 0xFFFFFF, 51, "ring at nine o'clock"},
        // The 85 % arc lies over the 20 % ring.
        PixelCase{"widget/loading_dark", 32, 30, 16, 0x5093F2, 224, "arc at three o'clock"},
        PixelCase{"widget/load_fail_light", 100, 72, 16, 0x6397FF, 255, "badge"},
        PixelCase{"widget/load_fail_light", 100, 72, 28, 0xFFFFFF, 255, "closed eye"},
        PixelCase{"widget/load_fail_light", 100, 40, 30, 0xD6DDF1, 255, "hourglass glass"},
        PixelCase{"widget/load_fail_light", 100, 23, 15.5, 0xA5ACC1, 102, "hourglass outline"},
        PixelCase{"widget/load_fail_light", 100, 50, 75, 0x979797, 255, "sand"},
        PixelCase{"widget/load_fail_light", 100, 5, 50, 0, 0, "background"}));

// QImage equality compares size and pixels, so a single differing pixel fails the test.
TEST(IconRendering, TheDarkFailurePictureIsTheLightOne)
{
    EXPECT_EQ(render(QStringLiteral("widget/load_fail_dark"), 100),
              render(QStringLiteral("widget/load_fail_light"), 100));
}

} // namespace
