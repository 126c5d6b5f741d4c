#pragma once

#include "host/base/HostAppCenterDelegate.h"
#include "host/base/HostAppManager.h"
#include "host/base/HostAppRunner.h"

#include <QObject>
#include <QStringList>

// The suite's apps of the profile: known by id and "run" by announcing them (sx has no apps of
// its own); the app center's call chain runs them the same way.
class SxAppManager final : public QObject,
                           public HostAppManager,
                           public HostAppRunner,
                           public HostAppCenterDelegate
{
    Q_OBJECT

public:
    explicit SxAppManager(const QStringList& appIds, QObject* parent = nullptr);

    QStringList appIds() const { return m_appIds; }
    bool hasApp(const QString& appId) const override { return m_appIds.contains(appId); }
    HostAppRunner* appRunner() override { return this; }
    bool run(const QString& appId, const QSharedPointer<HostAppContext>& context,
             const QVariant& extra, int flags) override;
    QVariant call(const QString& name, const QVariantMap& parameters) override;

signals:
    void appStarted(const QString& appId, const QString& how);

private:
    QStringList m_appIds;
};
