#pragma once

// The host SDK is a shared library that modules link as they would link a host's libraries. It is
// built with hidden visibility: what this marks is its whole ABI, for the library and its users
// alike on ELF.
#define SXSDK_EXPORT __attribute__((visibility("default")))
