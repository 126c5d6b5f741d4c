#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The app center's delegate: named calls with a parameter map.
class SXSDK_EXPORT HostAppCenterDelegate
{
public:
    virtual ~HostAppCenterDelegate();
    // An invalid answer means the call had nothing to report.
    virtual QVariant call(const QString& name, const QVariantMap& parameters) = 0;
};
