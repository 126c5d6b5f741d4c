#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class HostPlugin;

// The host's plug-ins by name.
class SXSDK_EXPORT HostPluginManager : public QObject
{
    Q_OBJECT

public:
    explicit HostPluginManager(QObject* parent = nullptr);
    ~HostPluginManager() override;

    // Takes ownership; a plug-in of the same name replaces the earlier one in the look-up.
    void addPlugin(HostPlugin* plugin);
    // Null when no plug-in of that name exists (any more).
    virtual HostPlugin* plugin(const QString& name) const;

private:
    QHash<QString, QPointer<HostPlugin>> m_plugins;
};
