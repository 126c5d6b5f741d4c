#pragma once

#include <cstdint>

struct HostBrowsersGroup;

// What a host needs to load the tessel add-in module: its file, the folder layout beside it, and
// its entry points by the names dlsym takes, with the function types to call them through. The
// module's entry (DllMain's process attach) runs when it is loaded with dlopen, and its detach
// when it is unloaded; call aboutToQuit() handling before dlclose.
namespace tessel::module {

// The module's file, in the library folder the host loads it from.
inline constexpr char kFileName[] = "libtessel.so";
// Optional files beside the module, relative to its folder.
inline constexpr char kTranslationCatalogue[] = "mui/tessel.qm";
inline constexpr char kThemeFile[] = "resource/theme/tesselwidget.kuip";

// int AcceptHostMessage(...): answers kAcceptedHostMessage when the host may use the module.
inline constexpr char kAcceptHostMessageSymbol[] = "AcceptHostMessage";
inline constexpr int kAcceptedHostMessage = 100;
using AcceptHostMessageFunction = int (*)(...);

// std::int64_t GetExtensionJsApiObj(): the "Extension" factory (a HostExtensionFactory) as an
// integer, for hosts that register it with their extension managers themselves.
inline constexpr char kGetExtensionJsApiObjSymbol[] = "GetExtensionJsApiObj";
using GetExtensionJsApiObjFunction = std::int64_t (*)();

// tessel::KOpenPlatformJSApiMgr::Instance() and its getOpenPlatformJSApiExtension(group), which
// attaches "Extension" to a browsers group of the host's. They are C++ members (Itanium ABI): a
// non-virtual member takes its object as the first argument.
inline constexpr char kManagerInstanceSymbol[] = "_ZN6tessel21KOpenPlatformJSApiMgr8InstanceEv";
inline constexpr char kAttachExtensionSymbol[] =
    "_ZN6tessel21KOpenPlatformJSApiMgr29getOpenPlatformJSApiExtensionEP17HostBrowsersGroup";
using ManagerInstanceFunction = void* (*)();
using AttachExtensionFunction = void (*)(void* manager, HostBrowsersGroup* group);

} // namespace tessel::module
