#pragma once

// The host SDK is a shared library that modules link as they would link a host's libraries.
#define SXSDK_EXPORT __attribute__((visibility("default")))
