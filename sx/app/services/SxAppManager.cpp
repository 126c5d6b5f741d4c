#include "SxAppManager.h"

#include <QVariantMap>

SxAppManager::SxAppManager(const QStringList& appIds, QObject* parent)
    : QObject(parent)
    , m_appIds(appIds)
{}

bool SxAppManager::run(const QString& appId, const QSharedPointer<HostAppContext>&, const QVariant&,
                       int)
{
    if (!hasApp(appId))
        return false;
    emit appStarted(appId, QStringLiteral("runner"));
    return true;
}

QVariant SxAppManager::call(const QString& name, const QVariantMap& parameters)
{
    if (name != QLatin1String("runAppByCallChain"))
        return false;
    const QString appId = parameters.value(QStringLiteral("appId")).toString();
    if (!hasApp(appId))
        return false;
    emit appStarted(appId, QStringLiteral("call chain"));
    return true;
}
