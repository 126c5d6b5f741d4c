#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

class HostJsFunctionRegistrar;
class HostJsClassIds;
class HostJsFunctionFilter;
class HostJsCallbackInvoker;
struct HostJsCallContext;

// Told when a page context goes away (the page navigates, reloads or closes), so that what a
// module keeps for the page, such as its function references, is dropped with it.
class SXSDK_EXPORT HostJsContextObserver
{
public:
    virtual ~HostJsContextObserver();
    virtual void contextReleased(const HostJsCallContext& context) = 0;
};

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

    // Modules watch page contexts for the whole process, whichever core is installed.
    static void addContextObserver(HostJsContextObserver* observer);
    static void removeContextObserver(HostJsContextObserver* observer);
    // A core calls this once for every page context that has gone away.
    static void notifyContextReleased(const HostJsCallContext& context);
};
