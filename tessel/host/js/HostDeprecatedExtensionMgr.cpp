/*
 * Holds the pointer to the installed registry for older pages' extensions.
 */
#include "host/js/HostDeprecatedExtensionMgr.h"

SX_DEFINE_HOST_SERVICE(HostDeprecatedExtensionMgr)

HostDeprecatedExtensionMgr::~HostDeprecatedExtensionMgr() = default;
