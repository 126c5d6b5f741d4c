#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class HostThemeLoader;
class QWidget;

// Theme look-ups across the host's theme and the sub-themes that modules register.
class SXSDK_EXPORT HostDrawHelper
{
public:
    static void registerSubTheme(const QString& name,
                                 const QSharedPointer<HostThemeLoader>& loader);
    static void unregisterSubTheme(const QString& name,
                                   const QSharedPointer<HostThemeLoader>& loader);
    static QSharedPointer<HostThemeLoader> subTheme(const QString& name);
    static QStringList subThemeNames();

    // The first registered theme that defines the property answers; otherwise `fallback`.
    static QColor themeColor(const QString& className, const QString& property,
                             const QColor& fallback);
    static QFont themeFont(const QString& className, const QString& property,
                           const QFont& fallback);

    // The theme font with its size scaled for the screen; the fallback is returned as it is (the
    // caller gives it at the screen's size). A theme keeps a property's colour under the
    // property's name and its font under the name with ".font" appended.
    static QFont themeFontWithDpi(const QString& className, const QString& property,
                                  const QFont& fallback);

    // Property names of the widget classes in a theme.
    static QString backgroundProperty(); // "background"
    static QString textProperty();       // "text"

    // A widget's theme class name is the dynamic property "themeClassName"; a non-empty
    // sub-control and state are appended as "::sub" and ":state".
    static QString themeClassName(const QWidget* widget, const QString& subControl,
                                  const QString& state);
    static void setThemeClassName(QWidget* widget, const QString& className);

    enum Corner
    {
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 4,
        BottomRight = 8,
        AllCorners = 15
    };
    // The outline of `rect` with the `corners` (Corner flags) rounded by `radius` (a length in
    // device-independent pixels, scaled for the screen). With `penWidth` the outline is inset by
    // half of it, so a pen of that width drawn along the path stays inside `rect`.
    static QPainterPath boundPath(const QRect& rect, int radius, int corners, qreal penWidth = 0);
};
