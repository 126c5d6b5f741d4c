/*
 * Answers theme questions from one process-wide map of named theme loaders, and builds rounded
 * outlines for painting. Colour and font look-ups share one path: find a loader that defines the
 * class and property, let it answer, and otherwise hand back the caller's fallback. Registration
 * changes what later look-ups see, and nothing is cached here. The map has no lock, so
 * registration and look-ups must not overlap on different threads.
 */
#include "host/ui/HostDrawHelper.h"

#include "host/ui/HostStyle.h"
#include "host/ui/HostThemeLoader.h"

#include <QMap>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

QMap<QString, QSharedPointer<HostThemeLoader>>& subThemes()
{
    static QMap<QString, QSharedPointer<HostThemeLoader>> themes;
    return themes;
}

// The map iterates in ascending name order, so when "a" and "b" both define a property, "a"
// answers even if "b" was registered earlier. The raw pointer stays valid only while something,
// normally the map, still holds the loader, so callers use it at once and don't keep it.
HostThemeLoader* themeDefining(const QString& className, const QString& property)
{
    for (const QSharedPointer<HostThemeLoader>& loader : qAsConst(subThemes())) {
        if (loader && loader->hasValue(className, property))
            return loader.data();
    }
    return nullptr;
}

} // namespace

void HostDrawHelper::registerSubTheme(const QString& name,
                                      const QSharedPointer<HostThemeLoader>& loader)
{
    // A null loader is ignored and leaves an existing entry alone; a loader under a name already
    // taken replaces the old one.
    if (loader)
        subThemes().insert(name, loader);
}

void HostDrawHelper::unregisterSubTheme(const QString& name,
                                        const QSharedPointer<HostThemeLoader>& loader)
{
    auto it = subThemes().find(name);
    // The loader must match as well as the name. If B has replaced A under the same name, a late
    // unregister for A leaves B in place.
    if (it != subThemes().end() && it.value() == loader)
        subThemes().erase(it);
}

QSharedPointer<HostThemeLoader> HostDrawHelper::subTheme(const QString& name)
{
    return subThemes().value(name);
}

QStringList HostDrawHelper::subThemeNames()
{
    return subThemes().keys();
}

QColor HostDrawHelper::themeColor(const QString& className, const QString& property,
                                  const QColor& fallback)
{
    const HostThemeLoader* loader = themeDefining(className, property);
    return loader ? loader->color(className, property, fallback) : fallback;
}

QFont HostDrawHelper::themeFont(const QString& className, const QString& property,
                                const QFont& fallback)
{
    const HostThemeLoader* loader = themeDefining(className, property);
    return loader ? loader->font(className, property, fallback) : fallback;
}

QFont HostDrawHelper::themeFontWithDpi(const QString& className, const QString& property,
                                       const QFont& fallback)
{
    const QString fontProperty = property + QStringLiteral(".font");
    const HostThemeLoader* loader = themeDefining(className, fontProperty);
    if (!loader)
        return fallback;
    QFont font = loader->font(className, fontProperty, fallback);
    // A QFont has its size in pixels or in points, and the unused one reads -1, so only the unit
    // in use is scaled. Pixel sizes are whole: a scaled 16.25 is cut to 16, and the minimum of 1
    // is there because QFont rejects a pixel size of 0.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(HostStyle::scale(font.pixelSize()))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(HostStyle::scale(font.pointSizeF()));
    return font;
}

QString HostDrawHelper::backgroundProperty()
{
    return QStringLiteral("background");
}

QString HostDrawHelper::textProperty()
{
    return QStringLiteral("text");
}

QString HostDrawHelper::themeClassName(const QWidget* widget, const QString& subControl,
                                       const QString& state)
{
    if (!widget)
        return QString();
    // "Button" with sub-control "icon" and state "hover" gives "Button::icon:hover". A widget
    // without the property still gets the suffixes, here "::icon:hover".
    QString name = widget->property("themeClassName").toString();
    if (!subControl.isEmpty())
        name += QStringLiteral("::") + subControl;
    if (!state.isEmpty())
        name += QLatin1Char(':') + state;
    return name;
}

void HostDrawHelper::setThemeClassName(QWidget* widget, const QString& className)
{
    if (widget)
        widget->setProperty("themeClassName", className);
}

QPainterPath HostDrawHelper::boundPath(const QRect& rect, int radius, int corners, qreal penWidth)
{
    QPainterPath path;
    const qreal inset = penWidth > 0 ? penWidth / 2 : 0;
    const QRectF area = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    if (area.width() <= 0 || area.height() <= 0)
        return path;
    // The radius is capped at half the shorter side so that opposite arcs can't overlap: an area
    // of 100 by 40 with a scaled radius of 30 gets 20.
    const qreal r =
        qBound<qreal>(0, HostStyle::scale(radius), std::min(area.width(), area.height()) / 2);
    const qreal d = 2 * r;
    auto rounded = [&](int corner) { return r > 0 && (corners & corner); };

    // The outline runs clockwise from the left edge. Each arc sweeps -90 degrees, and arcTo()
    // first draws a straight line from the current point to the arc's start, which supplies the
    // edges between rounded corners.
    if (rounded(TopLeft)) {
        path.moveTo(area.left(), area.top() + r);
        path.arcTo(QRectF(area.left(), area.top(), d, d), 180, -90);
    } else {
        path.moveTo(area.topLeft());
    }
    if (rounded(TopRight))
        path.arcTo(QRectF(area.right() - d, area.top(), d, d), 90, -90);
    else
        path.lineTo(area.topRight());
    if (rounded(BottomRight))
        path.arcTo(QRectF(area.right() - d, area.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(area.bottomRight());
    if (rounded(BottomLeft))
        path.arcTo(QRectF(area.left(), area.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(area.bottomLeft());
    path.closeSubpath();
    return path;
}
