#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>

class HostAppContext;

// Starts the suite's apps.
class SXSDK_EXPORT HostAppRunner
{
public:
    virtual ~HostAppRunner();
    // The runner keeps its own reference to the context when it needs one. `extra` and `flags`
    // are the host's; modules pass an empty variant and 0.
    virtual bool run(const QString& appId, const QSharedPointer<HostAppContext>& context,
                     const QVariant& extra, int flags) = 0;
};
