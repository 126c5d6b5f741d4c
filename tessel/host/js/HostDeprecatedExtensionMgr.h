#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include "host/js/HostExtensionApiMgr.h"

#include <QStringList>

// The registry that serves extensions under names the host keeps for older pages.
class SXSDK_EXPORT HostDeprecatedExtensionMgr
{
    SX_HOST_SERVICE(HostDeprecatedExtensionMgr)

public:
    virtual ~HostDeprecatedExtensionMgr();
    virtual void registerExtension(const QString& name, HostExtensionFactory factory,
                                   HostBrowsersGroup* group) = 0;
    // The extension names the host still serves to older pages.
    virtual QStringList deprecatedExtensionNames() const = 0;
};
