#pragma once

// Module identity: file names of loaded modules and the process entry of a module.

#include "WinTypes.h"

// Writes the file name of the module that contains `hModule` (an address inside the module's
// image; null means the main program) as UTF-16, cut to nSize - 1 units and always
// terminated. Returns the number of units written without the terminator, 0 on failure.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

namespace platform {

using DllEntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// The handle of the module that contains `address`: the base of its image.
PLATFORM_API HMODULE moduleHandleFromAddress(const void* address);

} // namespace platform

// Defines the load and unload hooks of a shared module that call `entry` with the process-attach
// and process-detach reasons. Put it in the translation unit that links last into the module,
// so the module's other static initialisers (its resources) run before the attach and their
// tear-down runs after the detach.
#define PLATFORM_DECLARE_MODULE_ENTRY(entry)                                                       \
    namespace {                                                                                    \
    struct ModuleEntryRunner                                                                       \
    {                                                                                              \
        ModuleEntryRunner()                                                                        \
        {                                                                                          \
            entry(platform::moduleHandleFromAddress(this), DLL_PROCESS_ATTACH, nullptr);           \
        }                                                                                          \
        ~ModuleEntryRunner()                                                                       \
        {                                                                                          \
            entry(platform::moduleHandleFromAddress(this), DLL_PROCESS_DETACH, nullptr);           \
        }                                                                                          \
    };                                                                                             \
    ModuleEntryRunner moduleEntryRunner;                                                           \
    }
