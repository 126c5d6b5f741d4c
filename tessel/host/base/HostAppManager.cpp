/*
 * Expands the service macro for HostAppManager and defines the destructors of the manager, runner
 * and app center delegate interfaces out of line.
 */
#include "host/base/HostAppManager.h"

#include "host/base/HostAppCenterDelegate.h"
#include "host/base/HostAppRunner.h"

SX_DEFINE_HOST_SERVICE(HostAppManager)

HostAppManager::~HostAppManager() = default;
HostAppRunner::~HostAppRunner() = default;
HostAppCenterDelegate::~HostAppCenterDelegate() = default;
