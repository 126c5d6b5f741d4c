#pragma once

#include "HostService.h"
#include "HostSdkGlobal.h"

class HostJsFunctionRegistrar;
class HostJsClassIds;
class HostJsFunctionFilter;
class HostJsCallbackInvoker;

// The host's JavaScript core as native modules see it.
class SXSDK_EXPORT HostJsCore
{
    SX_HOST_SERVICE(HostJsCore)

public:
    virtual ~HostJsCore();
    virtual HostJsFunctionRegistrar* registrar() = 0;
    virtual HostJsClassIds* classIds() = 0;
    // Null when the core filters nothing.
    virtual HostJsFunctionFilter* functionFilter() = 0;
    virtual HostJsCallbackInvoker* callbackInvoker() = 0;
};
