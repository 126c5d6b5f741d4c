/*
 * Gives widget tests a picture to measure: a test renders a widget, then asks about a single pixel
 * or a whole area of the image. One distance, the largest difference in a single channel, serves
 * the pixel check, the search for the most striking pixel and the count of similar ones, so
 * tolerances mean the same throughout. Areas are clipped to the image, while a single pixel
 * outside it is a failure.
 */
#pragma once

// Renders widgets to images and compares colours at chosen pixels.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

// Stands in the global namespace beside QColor, where argument-dependent lookup finds it when an
// assertion prints a colour.
inline std::ostream& operator<<(std::ostream& out, const QColor& color)
{
    return out << "rgba(" << color.red() << ", " << color.green() << ", " << color.blue() << ", "
               << color.alpha() << ")";
}

// The widget as the screen would show it, children included, over `underlay`.
inline QImage renderWidget(QWidget* widget,
                           QWidget::RenderFlags flags = QWidget::DrawWindowBackground |
                                                        QWidget::DrawChildren,
                           const QColor& underlay = Qt::magenta)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill also makes places the widget leaves unpainted
    // show up as the underlay.
    image.fill(underlay);
    widget->render(&image, QPoint(), QRegion(), flags);
    return image;
}

// The largest channel difference, alpha included: (10, 20, 30) and (12, 25, 30), both opaque, are
// 5 apart.
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

// `colour` drawn with its alpha over the opaque `below`.
inline QColor blend(const QColor& colour, const QColor& below)
{
    const double a = colour.alphaF();
    // The 0.5 rounds to nearest, as int() cuts off: 255 over 0 at alpha 0.5 is 127.5 + 0.5 = 128.
    auto mix = [a](int top, int bottom) { return int(top * a + bottom * (1 - a) + 0.5); };
    return QColor(mix(colour.red(), below.red()), mix(colour.green(), below.green()),
                  mix(colour.blue(), below.blue()));
}

inline ::testing::AssertionResult pixelIs(const QImage& image, int x, int y, const QColor& expected,
                                          int tolerance = 0)
{
    // Tested first so that a wrong coordinate is reported as such and not as a wrong colour.
    if (!image.rect().contains(x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.width() << "x" << image.height() << " image";
    const QColor actual = image.pixelColor(x, y);
    if (colourDistance(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual
                                         << ", expected " << expected << " within " << tolerance;
}

// The pixel of `area` that differs most from `background` (text and icons stand out by it).
inline QColor strongestPixel(const QImage& image, const QRect& area, const QColor& background)
{
    QColor strongest = background;
    // Below every real distance, so the first pixel is taken even if it equals the background. An
    // area wholly outside the image skips the loops and gives the background back.
    int best = -1;
    const QRect inside = area.intersected(image.rect());
    // QRect's bottom and right are inclusive, hence <=: a height of 3 from top 0 has bottom 2.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int distance = colourDistance(colour, background);
            // Strictly greater, so the first of equally distant pixels in row order wins.
            if (distance > best) {
                best = distance;
                strongest = colour;
            }
        }
    }
    return strongest;
}

// How many pixels of `area` are within `tolerance` of `colour`.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    int count = 0;
    // Only the part of the area inside the image counts; with no overlap the result is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += colourDistance(image.pixelColor(x, y), colour) <= tolerance ? 1 : 0;
    }
    return count;
}
