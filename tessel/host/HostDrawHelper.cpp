/*
 * Keeps one shared map of named sub-themes and answers colour and font look-ups from it. Each
 * look-up goes through themeDefining, which picks the first loader that has the property; that
 * loader then supplies the value, and without one the caller's fallback comes back. The map holds
 * shared references, so a registered loader lives at least until it is unregistered or replaced.
 */
#include "HostDrawHelper.h"

#include "HostThemeLoader.h"

#include <QMap>

namespace {

QMap<QString, QSharedPointer<HostThemeLoader>>& subThemes()
{
    static QMap<QString, QSharedPointer<HostThemeLoader>> themes;
    return themes;
}

HostThemeLoader* themeDefining(const QString& className, const QString& property)
{
    // QMap iterates in ascending key order, so names decide precedence: if "a" and "b" both define
    // the property, "a" answers even when it was registered later.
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
    // A null loader is ignored and leaves an earlier entry in place; a name already in use gets
    // the new loader.
    if (loader)
        subThemes().insert(name, loader);
}

void HostDrawHelper::unregisterSubTheme(const QString& name,
                                        const QSharedPointer<HostThemeLoader>& loader)
{
    auto it = subThemes().find(name);
    // The loader must match as well as the name, so a late unregistration cannot remove a loader
    // that has since replaced the caller's own.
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
