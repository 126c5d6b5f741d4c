#pragma once

#include "host/js/HostJsValue.h"

#include <vector>

// Calls a page's function (a value the page passed as an argument) in its page context.
class SXSDK_EXPORT HostJsCallbackInvoker
{
public:
    virtual ~HostJsCallbackInvoker();
    virtual HRESULT invoke(const HostJsCallContext* context, const HostJsValue* function,
                           const std::vector<HostJsValue>& arguments, int flags) = 0;
};
