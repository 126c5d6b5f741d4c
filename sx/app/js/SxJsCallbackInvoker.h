#pragma once

#include "host/js/HostJsCallbackInvoker.h"

// Calls a page function that sx's JS core handed to native code, in the page context it came
// from; a function of a context that is gone is a no-op.
class SxJsCallbackInvoker final : public HostJsCallbackInvoker
{
public:
    HRESULT invoke(const HostJsCallContext* context, const HostJsValue* function,
                   const std::vector<HostJsValue>& arguments, int flags) override;
};
