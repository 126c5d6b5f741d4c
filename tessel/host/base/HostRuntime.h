#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include "platform/WinTypes.h"

#include <cstddef>

// The host's runtime: the hook every module entry calls and a fast allocator for small objects.
class SXSDK_EXPORT HostRuntime
{
    SX_HOST_SERVICE(HostRuntime)

public:
    virtual ~HostRuntime();
    virtual BOOL moduleEntryHook(HINSTANCE module, DWORD reason, LPVOID reserved);
    // Blocks come back through fastFree with the size they were allocated with.
    virtual void* fastAlloc(std::size_t size);
    virtual void fastFree(void* block, std::size_t size);
};
