/*
 * Holds the process-wide pointer to the installed usage-event service, null at first.
 */
#include "host/base/HostUsageEvents.h"

SX_DEFINE_HOST_SERVICE(HostUsageEvents)

HostUsageEvents::~HostUsageEvents() = default;
