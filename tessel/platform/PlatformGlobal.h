#pragma once

// The platform layer is a shared library of its own, as the system libraries are on Windows.
#if defined(TESSEL_PLATFORM_BUILD)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif

#define WINAPI
#define STDMETHODCALLTYPE
