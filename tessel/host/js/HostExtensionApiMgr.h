#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include "platform/WinTypes.h"

#include <QString>

struct HostBrowsersGroup;

// Creates one extension object for the JS core; `a` and `b` are the core's own values.
using HostExtensionFactory = HRESULT (*)(void* a, void* b);

// The host's registry of extensions: which factory gives a browsers group's pages which object.
class SXSDK_EXPORT HostExtensionApiMgr
{
    SX_HOST_SERVICE(HostExtensionApiMgr)

public:
    virtual ~HostExtensionApiMgr();
    virtual void registerExtension(const QString& name, HostExtensionFactory factory,
                                   HostBrowsersGroup* group) = 0;
};
