/*
 * Expands the service macro for HostProductInfo and defines its destructor out of line.
 */
#include "host/base/HostProductInfo.h"

SX_DEFINE_HOST_SERVICE(HostProductInfo)

HostProductInfo::~HostProductInfo() = default;
