#pragma once

// COM apartment set-up, counted per thread as on Windows.

#include "WinTypes.h"

PLATFORM_API HRESULT CoInitialize(LPVOID pvReserved);
PLATFORM_API void CoUninitialize();

namespace platform {

// Depth of CoInitialize calls on the calling thread that have no matching CoUninitialize yet.
PLATFORM_API int comInitDepth();

} // namespace platform
