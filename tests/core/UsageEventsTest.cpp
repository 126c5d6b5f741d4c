/*
 * Checks what is posted to the host's usage-event service: the event name, the common version
 * parameters, and up to three extra pairs that add to or replace them. A fake service records each
 * event, and the tests compare the recorded parameters with an expected set built on the common
 * ones. The module version is read once per process, so these tests run with it fixed at
 * "unknown". Reading the version of a given file is checked separately, since that takes a path
 * and does not use the kept text.
 */
#include "FakeUsageEvents.h"
#include "WithoutService.h"

#include "core/InstallFolder.h"
#include "core/UsageEvents.h"

#include <gtest/gtest.h>

using fakehost::FakeUsageEvents;
using Parameters = QHash<QString, QString>;

namespace {

// Takes the version from the function under use rather than a literal, so the comparison holds
// whatever text the process has settled on. The result is a fresh set that a test may extend.
Parameters common()
{
    return {{QStringLiteral("dll_ver"), tessel::moduleVersion()},
            {QStringLiteral("plg_ver"), QStringLiteral("1")}};
}

TEST(UsageEvents, APaneButtonClickCarriesExactlyTheCommonParameters)
{
    FakeUsageEvents service;
    tessel::postUsageEvent("vas_taskpane_buttonclick");
    ASSERT_EQ(service.events.size(), 1u);
    const fakehost::PostedEvent& event = service.events.front();
    EXPECT_EQ(event.name, QStringLiteral("vas_taskpane_buttonclick"));
    // Compares the whole hash, so an unexpected extra parameter fails as surely as a missing one.
    EXPECT_EQ(event.parameters, common());
    EXPECT_EQ(event.counter1, 0);
    EXPECT_EQ(event.counter2, 0);
    EXPECT_EQ(event.samplingClass, 1);
    EXPECT_TRUE(event.flag);
}

// A null key marks an unused pair, whatever its value.
struct PairsCase
{
    const char* what;
    const char* key1;
    const char* value1;
    const char* key2;
    const char* value2;
    const char* key3;
    const char* value3;
    Parameters added; // on top of the common parameters
};

void PrintTo(const PairsCase& c, std::ostream* os)
{
    *os << c.what;
}

class UsageEventPairs : public ::testing::TestWithParam<PairsCase>
{};

// The expected set is built with insert, which replaces an existing key. For plg_ver set to 9 it
// still has two entries, with 9 in place of the common 1.
TEST_P(UsageEventPairs, AddToOrReplaceTheCommonParameters)
{
    const PairsCase& c = GetParam();
    FakeUsageEvents service;
    tessel::postUsageEvent("vas_taskpane_loaderro", c.key1, QString::fromUtf8(c.value1), c.key2,
                           QString::fromUtf8(c.value2), c.key3, QString::fromUtf8(c.value3));
    ASSERT_EQ(service.events.size(), 1u);
    Parameters expected = common();
    for (auto it = c.added.cbegin(); it != c.added.cend(); ++it)
        expected.insert(it.key(), it.value());
    EXPECT_EQ(service.events.front().parameters, expected) << c.what;
}

// The pairs apply in order after the common parameters: with k given as first and then second,
// second remains. A null key between or around used ones is skipped without stopping the rest, and
// an empty value still creates its entry.
INSTANTIATE_TEST_SUITE_P(
    Pairs, UsageEventPairs,
    ::testing::Values(
        PairsCase{
            "one pair", "data1", "load_erro", nullptr, "", nullptr, "", {{"data1", "load_erro"}}},
        PairsCase{
            "null keys add nothing", nullptr, "x", "data2", "y", nullptr, "z", {{"data2", "y"}}},
        PairsCase{
            "three pairs", "a", "1", "b", "2", "c", "3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        PairsCase{"a specific plg_ver wins",
                  "plg_ver",
                  "9",
                  nullptr,
                  "",
                  nullptr,
                  "",
                  {{"plg_ver", "9"}}},
        PairsCase{"a specific dll_ver wins",
                  nullptr,
                  "",
                  nullptr,
                  "",
                  "dll_ver",
                  "0",
                  {{"dll_ver", "0"}}},
        PairsCase{"a later pair wins", "k", "first", "k", "second", nullptr, "", {{"k", "second"}}},
        PairsCase{
            "an empty value is set", "data1", "", nullptr, "", nullptr, "", {{"data1", ""}}}));

TEST(UsageEvents, WithoutTheServiceNothingIsPosted)
{
    FakeUsageEvents service;
    {
        // Hides the service for the inner block while the recorder itself stays alive, so anything
        // posted to it would show up afterwards. Both ways of sending are tried.
        const fakehost::WithoutService<HostUsageEvents> noService;
        tessel::postUsageEvent("vas_taskpane_buttonclick", "data1", QStringLiteral("x"));
        tessel::sendUsageEvent(QStringLiteral("page_event"), common());
    }
    EXPECT_TRUE(service.events.empty());
}

TEST(ModuleVersion, WithoutAVersionedModuleFileIsUnknownForTheWholeProcess)
{
    // The test executables carry no module file beside them, so the first read fails.
    ASSERT_TRUE(tessel::installFolder().isEmpty());
    EXPECT_EQ(tessel::moduleVersion(), QStringLiteral("unknown"));
    // This folder does hold a versioned module, yet the answer must stay "unknown": the failed
    // first read is kept just as a successful one would be. Tests that expect the real version
    // therefore need a process of their own.
    tessel::setInstallFolder(QStringLiteral(TESSEL_MODULE_FOLDER));
    EXPECT_EQ(tessel::moduleVersion(), QStringLiteral("unknown"));
    // Restores the empty folder for the tests that follow.
    tessel::setInstallFolder(QString());
}

struct FileVersionCase
{
    const char* path;
    const char* version;
};

// The quotes make the empty path visible in the test output.
void PrintTo(const FileVersionCase& c, std::ostream* os)
{
    *os << "'" << c.path << "'";
}

class FileVersion : public ::testing::TestWithParam<FileVersionCase>
{};

// Unlike moduleVersion, this takes the path directly, so it finds the real version even after the
// process has settled on "unknown".
TEST_P(FileVersion, IsTheEmbeddedFourPartVersionOrNothing)
{
    EXPECT_EQ(tessel::fileVersionText(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().version));
}

// An existing file without an embedded version, a missing file and an empty path give the same
// empty text, so callers cannot tell these failures apart.
INSTANTIATE_TEST_SUITE_P(
    Files, FileVersion,
    ::testing::Values(FileVersionCase{TESSEL_MODULE_PATH, TESSEL_PROJECT_VERSION},
                      FileVersionCase{TESSEL_TEST_EXECUTABLE, ""},
                      FileVersionCase{"/no/such/libtessel.so", ""}, FileVersionCase{"", ""}));

} // namespace
