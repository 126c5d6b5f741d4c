#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include <QHash>
#include <QString>

// The host's usage-event service: whether and when an event leaves the machine is the host's.
class SXSDK_EXPORT HostUsageEvents
{
    SX_HOST_SERVICE(HostUsageEvents)

public:
    virtual ~HostUsageEvents();

    // The two counters, the sampling class and the flag are passed through to the host's
    // statistics; modules give 0, 0, 1 and true.
    virtual void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                                  int counter1, int counter2, int samplingClass, bool flag) = 0;
};
