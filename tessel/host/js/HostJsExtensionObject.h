/*
 * Declares the binary interface through which the JS core drives a native object: `define` binds
 * its functions to a page, after which calls arrive by numeric identifier.
 */
#pragma once

#include "host/js/HostJsTypes.h"

// Pointers are enough here, so the registrar's header, which defines both types, need not be
// included.
struct HostJsDefineSource;
class HostJsBindingTarget;

// {42710844-66D0-463E-93F0-C1C282FD986D}
constexpr IID IID_HostJsExtensionObject = {
    0x42710844, 0x66D0, 0x463E, {0x93, 0xF0, 0xC1, 0xC2, 0x82, 0xFD, 0x98, 0x6D}};

// A native object that the JS core exposes to pages. The slot order is fixed.
struct SXSDK_EXPORT HostJsExtensionObject : public IUnknown
{
    // Being virtual, the destructor takes part in the slot order too, after the three IUnknown
    // methods; moving it would shift the methods declared below.
    virtual ~HostJsExtensionObject() = default;
    virtual std::int32_t classId() = 0;
    virtual std::int32_t getProperty(HostJsCallContext* context, std::int32_t id, void* finishArg,
                                     HostJsValue* value, void* callbackArg) = 0;
    virtual std::int32_t setProperty(HostJsCallContext* context, std::int32_t id,
                                     HostJsValue* value, void* callbackArg) = 0;
    virtual std::int32_t invoke(HostJsCallContext* context, std::int32_t id, HostJsArgList* args,
                                HostJsValue* result, void* finishArg, void* callbackArg) = 0;
    virtual HRESULT define(const HostJsDefineSource* source, HostJsBindingTarget* target) = 0;
    virtual std::int64_t handle() const = 0;
    virtual void reserved() = 0;
    virtual void setHandle(std::int64_t handle) = 0;
    virtual void flags(std::int32_t* out) const = 0;
    virtual void setFlags(std::int32_t flags) = 0;
};
