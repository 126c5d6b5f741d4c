/*
 * Expands the service macro for HostAppManager and defines the destructors of the manager, the
 * runner and the app center delegate out of line.
 */
#include "HostAppManager.h"

#include "HostAppCenterDelegate.h"
#include "HostAppRunner.h"

SX_DEFINE_HOST_SERVICE(HostAppManager)

HostAppManager::~HostAppManager() = default;
HostAppRunner::~HostAppRunner() = default;
HostAppCenterDelegate::~HostAppCenterDelegate() = default;
