#pragma once

// File version information. A module carries one fixed file-version record in the ELF section
// ".tessel_version" (see PLATFORM_EMBED_FILE_VERSION); the functions read it from the file.

#include "WinTypes.h"

using LPDWORD = DWORD*;
using PUINT = UINT*;

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000u;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003Fu;
constexpr DWORD VOS_UNKNOWN = 0x00000000u;
constexpr DWORD VFT_DLL = 0x00000002u;

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO keeps its 52-byte layout");

// Size of the version-information block of the file, 0 when the file carries no valid record
// (no ELF file, no or a malformed section). `lpdwHandle` (optional) is set to 0.
PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);

// Reads the block into `lpData`, which holds `dwLen` bytes; FALSE when the file has no valid
// record or the buffer is smaller than the size above.
PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen,
                                      LPVOID lpData);

// Answers the fixed file information for the root block u"\\"; other blocks are not kept.
PLATFORM_API BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer,
                                 PUINT puLen);

#define PLATFORM_VERSION_SECTION ".tessel_version"

#define PLATFORM_VERSION_WORD(high, low) ((DWORD(high) << 16) | DWORD(low))

// clang's AddressSanitizer pads instrumented globals with a red zone, which would make the
// section longer than the record the reader expects.
#if defined(__clang__)
#define PLATFORM_VERSION_UNPADDED __attribute__((no_sanitize("address")))
#else
#define PLATFORM_VERSION_UNPADDED
#endif

// Embeds the file version major.minor.patch.build (each 0 to 65535) in the module. Use it once
// per module, at namespace scope.
#define PLATFORM_EMBED_FILE_VERSION(major, minor, patch, build)                                    \
    static_assert((major) >= 0 && (major) <= 0xFFFF && (minor) >= 0 && (minor) <= 0xFFFF &&        \
                      (patch) >= 0 && (patch) <= 0xFFFF && (build) >= 0 && (build) <= 0xFFFF,      \
                  "each part of a file version lies between 0 and 65535");                         \
    namespace {                                                                                    \
    __attribute__((section(PLATFORM_VERSION_SECTION), used))                                       \
    PLATFORM_VERSION_UNPADDED const VS_FIXEDFILEINFO platformEmbeddedFileVersion = {               \
        VS_FFI_SIGNATURE,                                                                          \
        VS_FFI_STRUCVERSION,                                                                       \
        PLATFORM_VERSION_WORD(major, minor),                                                       \
        PLATFORM_VERSION_WORD(patch, build),                                                       \
        PLATFORM_VERSION_WORD(major, minor),                                                       \
        PLATFORM_VERSION_WORD(patch, build),                                                       \
        VS_FFI_FILEFLAGSMASK,                                                                      \
        0,                                                                                         \
        VOS_UNKNOWN,                                                                               \
        VFT_DLL,                                                                                   \
        0,                                                                                         \
        0,                                                                                         \
        0};                                                                                        \
    }
