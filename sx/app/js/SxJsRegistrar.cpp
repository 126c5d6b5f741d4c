#include "SxJsRegistrar.h"

#include "SxPageContext.h"

#include "host/js/HostJsExtensionObject.h"

HRESULT SxJsRegistrar::adopt(HostJsExtensionObject* object, void* a, void*, int)
{
    if (!object)
        return E_POINTER;
    auto* slot = static_cast<HostJsExtensionObject**>(a);
    if (!slot || *slot) {
        // Nobody asked for this object: the creation reference is ours to drop.
        object->Release();
        return E_UNEXPECTED;
    }
    *slot = object;
    return S_OK;
}

void SxJsRegistrar::finish(HostJsCallContext*, HostJsValue* result, void* finishArg)
{
    SxPageContext::finishCall(finishArg, result);
}
