#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include <QString>

class HostAppRunner;

// The suite's catalogue of apps.
class SXSDK_EXPORT HostAppManager
{
    SX_HOST_SERVICE(HostAppManager)

public:
    virtual ~HostAppManager();
    virtual bool hasApp(const QString& appId) const = 0;
    // Null when the host cannot start apps.
    virtual HostAppRunner* appRunner() = 0;
};
