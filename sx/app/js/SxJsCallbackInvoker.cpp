#include "SxJsCallbackInvoker.h"

#include "SxPageContext.h"
#include "SxPageFunction.h"

HRESULT SxJsCallbackInvoker::invoke(const HostJsCallContext* context, const HostJsValue* function,
                                    const std::vector<HostJsValue>& arguments, int)
{
    if (!context || !function || function->type() != VT_UNKNOWN || !function->variant().punkVal)
        return E_INVALIDARG;
    // Only functions this core made are called; anything else a caller passes is refused.
    void* raw = nullptr;
    if (FAILED(function->variant().punkVal->QueryInterface(IID_SxPageFunction, &raw)) || !raw)
        return E_INVALIDARG;
    auto* pageFunction = static_cast<SxPageFunction*>(raw);
    HRESULT result = S_FALSE;
    if (std::shared_ptr<SxPageContext> owner = pageFunction->context()) {
        // A function runs only in its own page context.
        result = owner->id() == *context ? owner->deliver(*pageFunction, arguments) : E_INVALIDARG;
    }
    pageFunction->Release();
    return result;
}
