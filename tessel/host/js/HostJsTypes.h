#pragma once

#include "host/base/HostSdkGlobal.h"

#include "platform/OleAuto.h"

#include <cstdint>

class HostJsValue;
struct HostJsExtensionObject;

// Identity of the page context that made a call. Two contexts are the same page context exactly
// when both identifiers are equal.
struct HostJsCallContext
{
    std::int32_t first = -1;
    std::int64_t second = -1;

    bool isNull() const { return first == -1 && second == -1; }
    friend bool operator==(const HostJsCallContext& a, const HostJsCallContext& b)
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const HostJsCallContext& a, const HostJsCallContext& b)
    {
        return !(a == b);
    }
    // Orders by the first identifier, then the second, as signed numbers.
    friend bool operator<(const HostJsCallContext& a, const HostJsCallContext& b)
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

// The arguments of one call: `count` contiguous values owned by the JS core.
struct HostJsArgList
{
    std::uint32_t count = 0;
    HostJsValue* items = nullptr;
};

// Status of a native callback: handled (also when the work failed) or refused.
enum HostJsCallStatus : int
{
    HostJsCallHandled = 0,
    HostJsCallRefused = 1
};

// Kinds of registered entries.
enum HostJsEntryKind : int
{
    HostJsFunctionKind = 0,
    HostJsPropertyGetKind = 1,
    HostJsPropertySetKind = 2
};

// Declared result types of a registered function.
enum HostJsResultType : int
{
    HostJsResultNone = 0,
    HostJsResultString = VT_BSTR,
    HostJsResultBool = VT_BOOL,
    HostJsResultInt = VT_INT,
};

// The reserved word (wReserved2) that marks a JavaScript function argument descriptor.
constexpr WORD HostJsFunctionArgMarker = 2;

using HostJsNativeCallback = int (*)(HostJsExtensionObject* self, HostJsCallContext* context,
                                     HostJsArgList* args, HostJsValue* result, void* callbackArg);

// The JS core's own value types.
constexpr VARTYPE HostJsFirstCoreType = 0x8001;
constexpr VARTYPE HostJsLastCoreType = 0x800F;
constexpr VARTYPE HostJsCoreText = 0x800D;

constexpr bool isHostJsCoreType(VARTYPE vt)
{
    return vt >= HostJsFirstCoreType && vt <= HostJsLastCoreType;
}
// Core types whose value refers to a resource that the owner keeps alive.
constexpr bool isHostJsOwnedCoreType(VARTYPE vt)
{
    return vt == 0x8002 || vt == 0x8003 || vt == 0x800D || vt == 0x800E;
}
