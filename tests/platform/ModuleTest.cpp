/*
 * Checks that a module handle, or an address inside a module, leads to the path of the file the
 * module was loaded from, and how the name lookup treats short buffers and addresses that belong
 * to no module. Expected paths come from build macros and pass through realPathOf, actual ones
 * through moduleFileName, so both sides meet as UTF-16 strings with links resolved on the expected
 * side.
 */
#include "platform/Module.h"
#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

std::u16string realPathOf(const char* path)
{
    // With a null second argument realpath allocates the result, so it has to be freed here. A
    // path that does not resolve gives an empty string, which the caller asserts against.
    char* real = realpath(path, nullptr);
    if (!real)
        return {};
    const std::string text(real);
    std::free(real);
    // The build directories have ASCII names.
    return std::u16string(text.begin(), text.end());
}

std::u16string moduleFileName(HMODULE module)
{
    char16_t buffer[MAX_PATH * 4];
    const DWORD units = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
    return std::u16string(buffer, units);
}

void functionInTheTestProgram() {}

struct ModuleCase
{
    const char* name;
    const void* address;
    const char* expectedFile;
};

const ModuleCase moduleCases[] = {
    {"main program by null handle", nullptr, PLATFORM_TEST_EXECUTABLE},
    {"address in the main program", reinterpret_cast<const void*>(&functionInTheTestProgram),
     PLATFORM_TEST_EXECUTABLE},
    {"address in a shared library", reinterpret_cast<const void*>(&SysAllocString),
     PLATFORM_TEST_LIBRARY},
};

TEST(ModuleTest, NamesTheFileOfTheModuleThatHoldsAnAddress)
{
    for (const ModuleCase& c : moduleCases) {
        SCOPED_TRACE(c.name);
        const std::u16string expected = realPathOf(c.expectedFile);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(moduleFileName(const_cast<void*>(c.address)), expected);
        if (c.address) {
            const HMODULE handle = platform::moduleHandleFromAddress(c.address);
            ASSERT_NE(handle, nullptr);
            // A handle may not lie above the address it was looked up from.
            EXPECT_LE(handle, c.address);
            EXPECT_EQ(moduleFileName(handle), expected) << "the handle names the same module";
        }
    }
}

TEST(ModuleTest, SmallBufferCutsTheNameAndTerminatesIt)
{
    const std::u16string full = moduleFileName(nullptr);
    ASSERT_GT(full.size(), 9u);
    char16_t buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A size of 10 leaves room for nine units and the terminator. The array has 12, so the '#' at
    // index 10 shows an overrun.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 10), 9u);
    EXPECT_EQ(std::u16string(buffer, 9), full.substr(0, 9));
    EXPECT_EQ(buffer[9], u'\0');
    EXPECT_EQ(buffer[10], u'#') << "nothing written past the buffer";

    // With one unit only the terminator fits, so the count is 0.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 1), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
}

TEST(ModuleTest, AddressOutsideAnyModuleHasNoName)
{
    int onTheStack = 0;
    char16_t buffer[MAX_PATH] = {u'#'};
    EXPECT_EQ(GetModuleFileNameW(&onTheStack, buffer, MAX_PATH), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(platform::moduleHandleFromAddress(&onTheStack), nullptr);
}

} // namespace
