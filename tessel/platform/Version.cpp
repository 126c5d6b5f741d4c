/*
 * Answers version queries with a small ELF reader: a file name is converted to UTF-8 and opened,
 * the section table is searched for one named section, and the fixed record stored there is
 * returned. The size and data functions each repeat that whole read, so nothing is cached between
 * the two calls. VerQueryValueW opens no file; it checks a block already in memory and points into
 * it. Helpers signal failure with false or an empty optional, which the public functions turn into
 * 0 or FALSE.
 */
#include "Version.h"
#include "Utf.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <optional>
#include <string>

namespace {

// As an array rather than a pointer, its sizeof counts the terminating null, which the name
// comparison relies on.
constexpr char sectionName[] = PLATFORM_VERSION_SECTION;
constexpr char16_t rootKey[] = u"VS_VERSION_INFO";
constexpr unsigned char hostByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// The block handed to callers: the root node of a version resource whose value is the fixed
// record, so VerQueryValueW can check what it is given.
struct VersionBlock
{
    WORD wLength;
    WORD wValueLength;
    WORD wType;
    char16_t szKey[16];
    // Three WORDs and a 32-byte key end at byte 38; these two bytes bring the value to 40.
    WORD wPadding;
    VS_FIXEDFILEINFO value;
};
static_assert(sizeof(rootKey) == sizeof(VersionBlock::szKey), "the key fills its field");
static_assert(offsetof(VersionBlock, value) == 40, "the value starts on a 32-bit boundary");

// Closes the descriptor on each early return and during unwinding. Keep it a single local: a copy
// would close the same descriptor twice.
struct FileDescriptor
{
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Borrows the descriptor without closing it. The size is taken once, and the bounds checks below
// all measure against it.
struct ElfFile
{
    int fd;
    std::uint64_t size;
};

bool readAt(const ElfFile& file, std::uint64_t offset, void* out, std::size_t bytes)
{
    // Compares by subtraction because offset + bytes could wrap. With size 100, offset 90 and 20
    // bytes wanted, 20 > 10 fails the read.
    if (offset > file.size || bytes > file.size - offset)
        return false;
    auto* target = static_cast<char*>(out);
    while (bytes > 0) {
        // pread may deliver fewer bytes than asked, so the loop advances by what arrived.
        const ssize_t n = pread(file.fd, target, bytes, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended earlier than its recorded size; continuing would loop forever.
        if (n <= 0)
            return false;
        target += n;
        offset += std::uint64_t(n);
        bytes -= std::size_t(n);
    }
    return true;
}

// Headers are read straight into structs with no byte swapping, so class and byte order must match
// the host. The entry size must match too, because entries are located by multiplying with
// sizeof(Elf64_Shdr). A zero e_shoff means there is no section table.
bool isSupportedElf(const Elf64_Ehdr& header)
{
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == hostByteOrder &&
           header.e_ident[EI_VERSION] == EV_CURRENT && header.e_shentsize == sizeof(Elf64_Shdr) &&
           header.e_shoff != 0;
}

bool readSectionHeader(const ElfFile& file, const Elf64_Ehdr& header, std::uint64_t index,
                       Elf64_Shdr& section)
{
    return readAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), &section, sizeof section);
}

bool liesInFile(const ElfFile& file, const Elf64_Shdr& section)
{
    return section.sh_offset <= file.size && section.sh_size <= file.size - section.sh_offset;
}

bool hasWantedName(const ElfFile& file, const Elf64_Shdr& names, std::uint64_t nameOffset)
{
    // The comparison includes the terminating null, so a longer name that merely starts alike does
    // not match. A name too close to the table's end is a mismatch, not an error: 16 bytes are
    // needed, so offset 30 in a 40-byte table fails.
    if (nameOffset > names.sh_size || sizeof sectionName > names.sh_size - nameOffset)
        return false;
    char name[sizeof sectionName];
    return readAt(file, names.sh_offset + nameOffset, name, sizeof name) &&
           std::memcmp(name, sectionName, sizeof name) == 0;
}

std::optional<VS_FIXEDFILEINFO> readEmbeddedRecord(const ElfFile& file)
{
    Elf64_Ehdr header;
    Elf64_Shdr first;
    if (!readAt(file, 0, &header, sizeof header) || !isSupportedElf(header) ||
        !readSectionHeader(file, header, 0, first))
        return std::nullopt;
    // Files with very many sections keep the real count and string table index in section 0.
    const std::uint64_t count = header.e_shnum ? header.e_shnum : first.sh_size;
    const std::uint64_t namesIndex =
        header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
    // Section 0 was read successfully, so e_shoff is within the file and the subtraction cannot
    // wrap. For example, size 1000 with e_shoff 600 leaves 400 / 64, room for 6 headers. This
    // bound also limits the loop below, and a count of 0 fails on the second test.
    if (count > (file.size - header.e_shoff) / sizeof(Elf64_Shdr) || namesIndex >= count)
        return std::nullopt;
    Elf64_Shdr names;
    if (!readSectionHeader(file, header, namesIndex, names) || names.sh_type != SHT_STRTAB ||
        !liesInFile(file, names))
        return std::nullopt;
    // Entry 0 is reserved and describes no real section.
    for (std::uint64_t index = 1; index < count; ++index) {
        Elf64_Shdr section;
        if (!readSectionHeader(file, header, index, section))
            return std::nullopt;
        if (!hasWantedName(file, names, section.sh_name))
            continue;
        VS_FIXEDFILEINFO record;
        // The first section with the wanted name decides the result: if it is malformed, the
        // search ends instead of trying later ones.
        if (section.sh_type != SHT_PROGBITS || section.sh_size != sizeof record ||
            !readAt(file, section.sh_offset, &record, sizeof record) ||
            record.dwSignature != VS_FFI_SIGNATURE)
            return std::nullopt;
        return record;
    }
    return std::nullopt;
}

std::optional<VS_FIXEDFILEINFO> readFileVersion(LPCWSTR fileName)
{
    std::string path;
    if (!fileName || !platform::detail::utf16ToUtf8(fileName, path) || path.empty())
        return std::nullopt;
    FileDescriptor descriptor;
    // Non-blocking, so that a FIFO given as the name cannot stall the caller.
    descriptor.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status;
    // Checks the opened descriptor rather than the path, so the file examined is the one read.
    // Only a regular file has a size the bounds checks can use.
    if (descriptor.fd < 0 || fstat(descriptor.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return readEmbeddedRecord({descriptor.fd, std::uint64_t(status.st_size)});
}

VersionBlock makeBlock(const VS_FIXEDFILEINFO& record)
{
    // Value initialization zeroes wType and wPadding, which are not assigned below.
    VersionBlock block{};
    block.wLength = sizeof(VersionBlock);
    block.wValueLength = sizeof(VS_FIXEDFILEINFO);
    std::memcpy(block.szKey, rootKey, sizeof rootKey);
    block.value = record;
    return block;
}

bool isRootBlock(LPCWSTR subBlock)
{
    // An empty string fails the first test, so the second unit is read only when it exists.
    return subBlock[0] == u'\\' && subBlock[1] == 0;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    // Set before the file is read, so the handle is 0 on failure too.
    if (lpdwHandle)
        *lpdwHandle = 0;
    try {
        return readFileVersion(lptstrFilename) ? DWORD(sizeof(VersionBlock)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData)
{
    (void)dwHandle;
    if (!lpData || dwLen < sizeof(VersionBlock))
        return FALSE;
    try {
        const std::optional<VS_FIXEDFILEINFO> record = readFileVersion(lptstrFilename);
        if (!record)
            return FALSE;
        const VersionBlock block = makeBlock(*record);
        // Copied only once the block is complete, so a failed call leaves the buffer untouched;
        // memcpy also asks no alignment of it.
        std::memcpy(lpData, &block, sizeof block);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen)
        return FALSE;
    VersionBlock block;
    // There is no length argument, so the caller's buffer must hold a full 92-byte block.
    std::memcpy(&block, pBlock, sizeof block);
    const bool valid = block.wLength == sizeof(VersionBlock) &&
                       block.wValueLength == sizeof(VS_FIXEDFILEINFO) &&
                       std::memcmp(block.szKey, rootKey, sizeof rootKey) == 0 &&
                       block.value.dwSignature == VS_FFI_SIGNATURE;
    // On FALSE neither output is written. On success the returned pointer refers into the caller's
    // block and is valid only as long as that buffer.
    if (!valid || !isRootBlock(lpSubBlock))
        return FALSE;
    *lplpBuffer = static_cast<char*>(const_cast<void*>(pBlock)) + offsetof(VersionBlock, value);
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
