#pragma once

#include "host/js/HostJsFunctionRegistrar.h"

// The registrar of sx's JS core: the factory's first argument is the slot that receives the new
// extension object, and a call's finish argument is the page context's call frame.
class SxJsRegistrar final : public HostJsFunctionRegistrar
{
public:
    HRESULT adopt(HostJsExtensionObject* object, void* a, void* b, int flags) override;
    void finish(HostJsCallContext* context, HostJsValue* result, void* finishArg) override;
};
