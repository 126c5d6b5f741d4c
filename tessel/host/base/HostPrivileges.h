#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// The privileges (memberships, purchased items) an account carries.
class SXSDK_EXPORT HostPrivileges
{
public:
    struct Privilege
    {
        QString name;
        QString category;
        QString origin;
        QDateTime effective;
        QDateTime expiry;
    };

    // The privileges at one moment, by privilege id in ascending order.
    struct Snapshot
    {
        QDateTime timestamp;
        QMap<QString, Privilege> privileges;
    };

    virtual ~HostPrivileges();
    virtual Snapshot snapshot() const = 0;
};
