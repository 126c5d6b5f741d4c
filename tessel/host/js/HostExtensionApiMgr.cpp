/*
 * Holds the process-wide pointer to the installed extension registry, initially null.
 */
#include "host/js/HostExtensionApiMgr.h"

SX_DEFINE_HOST_SERVICE(HostExtensionApiMgr)

HostExtensionApiMgr::~HostExtensionApiMgr() = default;
