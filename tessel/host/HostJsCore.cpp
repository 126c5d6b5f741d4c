/*
 * Expands the service macro for HostJsCore and defines the destructors of the core and of the
 * class id, filter and callback invoker interfaces out of line.
 */
#include "HostJsCore.h"

#include "HostJsCallbackInvoker.h"
#include "HostJsClassIds.h"
#include "HostJsFunctionFilter.h"

SX_DEFINE_HOST_SERVICE(HostJsCore)

HostJsCore::~HostJsCore() = default;
HostJsClassIds::~HostJsClassIds() = default;
HostJsFunctionFilter::~HostJsFunctionFilter() = default;
HostJsCallbackInvoker::~HostJsCallbackInvoker() = default;
