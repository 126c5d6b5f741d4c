/*
 * Turns an address inside a loaded image into that image's file name or base address by asking the
 * dynamic linker. A null handle and the linker's nameless main-program entry both lead to the
 * kernel's link to the running executable. Paths stay in the platform's narrow form until the last
 * step, where the UTF-16 text is cut to the caller's buffer.
 */
#include "Module.h"
#include "Utf.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

namespace {

bool mainProgramPath(std::string& path)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return false;
        // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
        // incomplete. The size then doubles, 256 to 512 and so on, until there is room to spare.
        if (std::size_t(length) < buffer.size()) {
            path.assign(buffer.data(), std::size_t(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool modulePath(const void* address, std::string& path)
{
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return false;
    // The main program's entry carries no name; its file is known to the kernel.
    if (!map->l_name || map->l_name[0] == '\0')
        return mainProgramPath(path);
    char* real = realpath(map->l_name, nullptr);
    if (!real)
        return false;
    path = real;
    std::free(real);
    return true;
}

} // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    if (!lpFilename || nSize == 0)
        return 0;
    lpFilename[0] = 0;
    try {
        std::string path;
        if (!(hModule ? modulePath(hModule, path) : mainProgramPath(path)))
            return 0;
        const std::u16string name = platform::detail::utf8ToUtf16(path);
        const std::size_t units = std::min<std::size_t>(name.size(), nSize - 1);
        std::copy_n(name.data(), units, lpFilename);
        lpFilename[units] = 0;
        return DWORD(units);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace platform {

HMODULE moduleHandleFromAddress(const void* address)
{
    Dl_info info;
    if (!address || !dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

} // namespace platform
