// The version record reader: the input is a module file, read through the version functions as
// the add-in reads its own file.

#include "FuzzSupport.h"

#include "platform/Version.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("module", 0);
    fuzzsupport::require(fd >= 0, "a memory file is made");
    fuzzsupport::require(write(fd, data, size) == ssize_t(size), "the input is written");
    // The version functions take a name, so the open descriptor is named through /proc/self/fd; it
    // has to stay open until the last call that uses the name.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::u16string name(path.begin(), path.end());

    // Starts at 1 so that the check below proves the size call wrote 0, even for an input that
    // yields no size.
    DWORD handle = 1;
    const DWORD bytes = GetFileVersionInfoSizeW(name.c_str(), &handle);
    fuzzsupport::require(handle == 0, "the handle is set to 0");
    if (bytes > 0) {
        std::vector<std::uint8_t> block(bytes);
        fuzzsupport::require(GetFileVersionInfoW(name.c_str(), 0, bytes, block.data()),
                             "a file with a size has a block");
        // bytes is above 0 here, so bytes - 1 cannot wrap. The query below reads the same block,
        // so a refused call must also leave the data already in it usable.
        fuzzsupport::require(!GetFileVersionInfoW(name.c_str(), 0, bytes - 1, block.data()),
                             "a short buffer is refused");
        void* info = nullptr;
        UINT length = 0;
        fuzzsupport::require(VerQueryValueW(block.data(), u"\\", &info, &length) &&
                                 length == sizeof(VS_FIXEDFILEINFO) &&
                                 static_cast<const VS_FIXEDFILEINFO*>(info)->dwSignature ==
                                     VS_FFI_SIGNATURE,
                             "a block holds a signed record");
    }
    close(fd);
    return 0;
}
