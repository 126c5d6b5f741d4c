#pragma once

#include "HostSdkGlobal.h"

#include <QColor>
#include <QFont>
#include <QSharedPointer>
#include <QString>

class HostThemeLoader;

// Theme look-ups across the host's theme and the sub-themes that modules register.
class SXSDK_EXPORT HostDrawHelper
{
public:
    static void registerSubTheme(const QString& name, const QSharedPointer<HostThemeLoader>& loader);
    static void unregisterSubTheme(const QString& name, const QSharedPointer<HostThemeLoader>& loader);
    static QSharedPointer<HostThemeLoader> subTheme(const QString& name);
    static QStringList subThemeNames();

    // The first registered theme that defines the property answers; otherwise `fallback`.
    static QColor themeColor(const QString& className, const QString& property,
                             const QColor& fallback);
    static QFont themeFont(const QString& className, const QString& property, const QFont& fallback);
};
