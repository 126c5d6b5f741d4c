/*
 * Resolves the colours and the font of the browser status pages through HostDrawHelper. Each
 * look-up goes from the widget's theme class name to its skin variant, then to a themed value,
 * with a default from here handed along. Nothing is cached, so a caller that asks again on each
 * paint follows a change of skin.
 */
#include "BrowserTheme.h"

#include "core/UiHelpers.h"
#include "host/ui/HostDrawHelper.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace tessel {
namespace browsertheme {

namespace {
const QColor lightBackground(0xF5, 0xF7, 0xF9);
const QColor darkBackground(0x1E, 0x1E, 0x1E);
const QColor lightText(0x4F, 0x5D, 0x79);
// The fourth value is alpha: 153 of 255 is 60 % opacity, so the background shows through the dark
// skin's text.
const QColor darkText(255, 255, 255, 153);
} // namespace

QString themeClassName(const QWidget* widget)
{
    return HostDrawHelper::themeClassName(widget, QString(), QString());
}

QString skinClassName(const QWidget* widget)
{
    const QString name = themeClassName(widget);
    return isDarkSkinActive() ? name + QStringLiteral("-dark") : name;
}

QColor backgroundColor(const QWidget* widget)
{
    // The class name and the default are both chosen by the active skin, so a missing dark entry
    // falls back to the dark default.
    return HostDrawHelper::themeColor(skinClassName(widget), HostDrawHelper::backgroundProperty(),
                                      isDarkSkinActive() ? darkBackground : lightBackground);
}

QColor textColor(const QWidget* widget)
{
    return HostDrawHelper::themeColor(skinClassName(widget), HostDrawHelper::textProperty(),
                                      isDarkSkinActive() ? darkText : lightText);
}

QFont textFont(const QWidget* widget)
{
    QFont fallback;
    fallback.setFamily(uiFontFamily());
    // The cast drops the fraction: a scaled size of 17.5 gives 17 pixels.
    fallback.setPixelSize(int(scaleForDpi(14)));
    return HostDrawHelper::themeFontWithDpi(skinClassName(widget), HostDrawHelper::textProperty(),
                                            fallback);
}

void paintBackground(QWidget* widget)
{
    // A QPainter on a widget works only during that widget's paint event, so call this from
    // paintEvent.
    QPainter painter(widget);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(backgroundColor(widget), Qt::SolidPattern));
    painter.drawPath(HostDrawHelper::boundPath(widget->rect(), 0, 0));
}

void styleLabel(const QWidget* widget, QWidget* label)
{
    if (!label)
        return;
    QPalette palette;
    palette.setColor(QPalette::All, QPalette::WindowText, textColor(widget));
    label->setPalette(palette);
    label->setFont(textFont(widget));
}

} // namespace browsertheme
} // namespace tessel
