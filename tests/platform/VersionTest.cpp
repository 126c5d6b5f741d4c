/*
 * Checks the version calls against an ELF module that carries a version record, then against
 * damaged copies of it and against paths that have no record. The intact module is read into
 * memory once; each entry of the damage table edits a fresh copy, which is written to a
 * per-process folder and then queried by its path. The size call comes before the load because its
 * result sizes the buffer, and the value query reads from that buffer. The damage helpers find
 * their way by the image's own header and section table, so they need an intact image to start
 * from.
 */
#include "platform/Version.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// Each byte becomes one UTF-16 unit, so a multi-byte character would come out as several wrong
// ones.
std::u16string utf16(const fs::path& path)
{
    const std::string text = path.string(); // the test paths are ASCII
    return std::u16string(text.begin(), text.end());
}

// A path that cannot be opened gives an empty vector, not an error; callers have to check the
// size.
Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Views the start of the buffer as the header without copying, so writes land in the image. The
// buffer must hold at least a whole header, and the reference is void once the vector reallocates.
Elf64_Ehdr& headerOf(Bytes& bytes)
{
    return *reinterpret_cast<Elf64_Ehdr*>(bytes.data());
}

class VersionInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        m_folder =
            fs::path(::testing::TempDir()) / ("platform_version_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path writeFile(const std::string& name, const Bytes& bytes) const
    {
        const fs::path path = m_folder / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    fs::path m_folder;
};

TEST_F(VersionInfoTest, ReadsTheEmbeddedFileVersion)
{
    const std::u16string path = utf16(PLATFORM_TEST_VERSIONED_MODULE);
    // Starts nonzero so that the check below proves the call wrote the zero.
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(handle, 0u);

    // DWORD elements keep the block aligned for the record; the extra one makes up for the
    // division rounding down: 53 bytes give 13 + 1 elements, 56 bytes.
    std::vector<DWORD> block(size / sizeof(DWORD) + 1, 0);
    EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, block.data()))
        << "buffer too small";
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // Two 16-bit parts share a DWORD, the earlier in the high half: 1 and 2 give 0x00010002, 3 and
    // 4 give 0x00030004.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00010002u);
    EXPECT_EQ(info->dwProductVersionLS, 0x00030004u);

    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo", &value, &length));
    EXPECT_FALSE(VerQueryValueW(block.data(), u"", &value, &length));
    const std::vector<char> zeroes(size, 0);
    EXPECT_FALSE(VerQueryValueW(zeroes.data(), u"\\", &value, &length)) << "not a version block";
}

struct DamagedModule
{
    const char* name;
    // Edits a copy of the intact image in place and may resize it.
    std::function<void(Bytes&)> damage;
};

// The header of the version section in an intact module image.
Elf64_Shdr& versionSection(Bytes& bytes)
{
    const Elf64_Ehdr& header = headerOf(bytes);
    // Section names are offsets into a string table that is a section itself, so e_shstrndx has to
    // be followed before a name can be compared.
    auto* sections = reinterpret_cast<Elf64_Shdr*>(bytes.data() + header.e_shoff);
    const char* names = bytes.data() + sections[header.e_shstrndx].sh_offset;
    for (int i = 0; i < header.e_shnum; ++i) {
        if (std::string(names + sections[i].sh_name) == PLATFORM_VERSION_SECTION)
            return sections[i];
    }
    throw std::runtime_error("the test module has no version section");
}

VS_FIXEDFILEINFO& versionRecord(Bytes& bytes)
{
    return *reinterpret_cast<VS_FIXEDFILEINFO*>(bytes.data() + versionSection(bytes).sh_offset);
}

// Most offsets and counts here are chosen to tempt a reader past the end. An e_shoff of ~0 - 8 is
// 2^64 - 9: adding one 64-byte entry wraps round to 55, which looks like a valid end. In ELF, a
// section count of 0 means that the real count is stored in the first section header.
const DamagedModule damagedModules[] = {
    {"empty file", [](Bytes& b) { b.clear(); }},
    {"not an ELF file",
     [](Bytes& b) {
         // At 34 bytes the text is also shorter than the 64-byte ELF header.
         const std::string text = "this is a text file, not a module\n";
         b.assign(text.begin(), text.end());
     }},
    {"only the ELF header", [](Bytes& b) { b.resize(sizeof(Elf64_Ehdr)); }},
    {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"last byte missing", [](Bytes& b) { b.pop_back(); }},
    {"32-bit class", [](Bytes& b) { headerOf(b).e_ident[EI_CLASS] = ELFCLASS32; }},
    {"section table beyond the end", [](Bytes& b) { headerOf(b).e_shoff = ~Elf64_Off(0) - 8; }},
    {"too many sections", [](Bytes& b) { headerOf(b).e_shnum = 0xFFFE; }},
    {"extended section count", [](Bytes& b) { headerOf(b).e_shnum = 0; }},
    {"name table index out of range", [](Bytes& b) { headerOf(b).e_shstrndx = 0xFFFE; }},
    {"name table is another section", [](Bytes& b) { headerOf(b).e_shstrndx = 1; }},
    {"wrong entry size", [](Bytes& b) { headerOf(b).e_shentsize = 32; }},
    {"record without signature", [](Bytes& b) { versionRecord(b).dwSignature = 0; }},
    {"record shorter than its type", [](Bytes& b) { versionSection(b).sh_size -= 1; }},
    {"record size past the end", [](Bytes& b) { versionSection(b).sh_size = ~Elf64_Xword(0); }},
    {"record offset past the end", [](Bytes& b) { versionSection(b).sh_offset = b.size() - 8; }},
    {"record not stored in the file", [](Bytes& b) { versionSection(b).sh_type = SHT_NOBITS; }},
    {"record name past the name table", [](Bytes& b) { versionSection(b).sh_name = 0xFFFFFFF0u; }},
};

TEST_F(VersionInfoTest, DamagedModulesHaveNoVersion)
{
    const Bytes good = readBytes(PLATFORM_TEST_VERSIONED_MODULE);
    // An unreadable module would arrive here empty, and the damage functions would write through a
    // header that is not there.
    ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
    for (const DamagedModule& c : damagedModules) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.damage(bytes);
        // Every case reuses one file name; opening the stream truncates the file, so a shorter
        // image keeps no tail of the one before.
        const std::u16string path = utf16(writeFile("damaged.so", bytes));
        EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), nullptr), 0u);
        DWORD block[64] = {};
        EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, sizeof block, block));
    }
}

TEST_F(VersionInfoTest, FilesWithoutARecordHaveNoVersion)
{
    const std::u16string names[] = {
        utf16(PLATFORM_TEST_LIBRARY), // an ELF module without the section
        utf16(m_folder),              // a directory
        utf16(m_folder / "missing.so"),
        u"",
        u"bad\xD800name", // an unpaired surrogate names no file
    };
    for (const std::u16string& name : names) {
        // Narrowing keeps the low byte of each unit, which is enough for a trace: the surrogate
        // 0xD800 becomes a zero byte.
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(GetFileVersionInfoSizeW(name.c_str(), nullptr), 0u);
    }
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
}

} // namespace
