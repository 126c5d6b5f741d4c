#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QObject>
#include <QString>

// A plug-in of the host. Its properties ("version", ...) are Qt dynamic properties.
class SXSDK_EXPORT HostPlugin : public QObject
{
    Q_OBJECT

public:
    explicit HostPlugin(const QString& name, QObject* parent = nullptr);
    ~HostPlugin() override;

    QString name() const { return m_name; }

private:
    QString m_name;
};
