// Reads the dynamic symbol table of the built libtessel.so. A symbol with GNU unique binding
// makes the dynamic linker keep the module loaded for good, so dlclose would unload nothing.

#include <QFile>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The binding is the upper half of the symbol's st_info byte, as ELF64_ST_BIND extracts it.
struct DynamicSymbol
{
    std::string name;
    unsigned char binding;
};

// Every entry of the file's SHT_DYNSYM section; empty when the file is no 64-bit ELF.
std::vector<DynamicSymbol> dynamicSymbols(const QByteArray& file)
{
    std::vector<DynamicSymbol> symbols;
    Elf64_Ehdr header;
    if (size_t(file.size()) < sizeof header)
        return symbols;
    // Headers and symbols are copied out with memcpy, since the bytes of the file need not be
    // aligned for these structures.
    std::memcpy(&header, file.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return symbols;
    // An index or offset out of range gives a zeroed section. Its type is then not SHT_DYNSYM, and
    // as a name table its size of zero leaves the names empty.
    const auto sectionAt = [&](size_t index) {
        Elf64_Shdr section{};
        const size_t offset = header.e_shoff + index * sizeof section;
        if (index < header.e_shnum && offset + sizeof section <= size_t(file.size()))
            std::memcpy(&section, file.constData() + offset, sizeof section);
        return section;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr table = sectionAt(i);
        if (table.sh_type != SHT_DYNSYM || table.sh_offset + table.sh_size > size_t(file.size()))
            continue;
        // For a symbol table, sh_link is the index of the string table that holds its names.
        const Elf64_Shdr names = sectionAt(table.sh_link);
        for (size_t at = table.sh_offset; at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.constData() + at, sizeof symbol);
            std::string name;
            // A symbol whose name cannot be read is still listed, with an empty name, so its
            // binding is counted.
            if (symbol.st_name < names.sh_size &&
                names.sh_offset + names.sh_size <= size_t(file.size()))
                name = file.constData() + names.sh_offset + symbol.st_name;
            symbols.push_back({name, ELF64_ST_BIND(symbol.st_info)});
        }
    }
    return symbols;
}

std::vector<DynamicSymbol> moduleSymbols()
{
    QFile module(QStringLiteral(TESSEL_MODULE_PATH));
    EXPECT_TRUE(module.open(QIODevice::ReadOnly)) << TESSEL_MODULE_PATH;
    return dynamicSymbols(module.readAll());
}

// Also guards the test below, which would pass on an empty list if the file could not be parsed.
TEST(ModuleSymbols, TheTableIsReadWithTheEntryPointsGlobal)
{
    const std::vector<DynamicSymbol> symbols = moduleSymbols();
    for (const char* entry : {"AcceptHostMessage", "GetExtensionJsApiObj"}) {
        SCOPED_TRACE(entry);
        const auto found = std::find_if(symbols.begin(), symbols.end(),
                                        [&](const DynamicSymbol& s) { return s.name == entry; });
        // Asserted because found is dereferenced next.
        ASSERT_NE(found, symbols.end());
        EXPECT_EQ(found->binding, STB_GLOBAL);
    }
}

TEST(ModuleSymbols, NoneHasGnuUniqueBindingSoTheModuleCanUnload)
{
    // Collects the names rather than stopping at the first, so a failure lists every symbol
    // concerned.
    std::string unique;
    for (const DynamicSymbol& symbol : moduleSymbols()) {
        if (symbol.binding == STB_GNU_UNIQUE)
            unique += symbol.name + ' ';
    }
    EXPECT_EQ(unique, std::string());
}

} // namespace
