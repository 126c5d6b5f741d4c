// Runs with the module's folder as the install folder, as the module entry records it.

#include "FakeUsageEvents.h"

#include "core/InstallFolder.h"
#include "core/UsageEvents.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Sets the folder before the first test and clears it after the last. A test that changes it must
// put it back, because the tests share one process.
class ModuleFolder : public ::testing::Environment
{
public:
    void SetUp() override { tessel::setInstallFolder(QStringLiteral(TESSEL_MODULE_FOLDER)); }
    void TearDown() override { tessel::setInstallFolder(QString()); }
};

// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so it is not deleted here.
const auto* const moduleFolder = ::testing::AddGlobalTestEnvironment(new ModuleFolder);

TEST(ModuleVersion, IsTheProjectVersionEmbeddedInTheModuleFile)
{
    EXPECT_EQ(tessel::moduleVersion(), QStringLiteral(TESSEL_PROJECT_VERSION));
}

TEST(ModuleVersion, IsReadOncePerProcess)
{
    const QString first = tessel::moduleVersion();
    tessel::setInstallFolder(QStringLiteral("/no/such/folder"));
    // The folder now leads nowhere, so an unchanged answer must come from the text kept by the
    // first read.
    EXPECT_EQ(tessel::moduleVersion(), first);
    tessel::setInstallFolder(QStringLiteral(TESSEL_MODULE_FOLDER));
}

TEST(ModuleVersion, GoesWithEveryEventAsDllVer)
{
    fakehost::FakeUsageEvents service;
    tessel::postUsageEvent("vas_popups_loaderro", "data1", QStringLiteral("cef_erro"));
    // Stops the test when nothing was posted, as front() on an empty vector is undefined.
    ASSERT_EQ(service.events.size(), 1u);
    EXPECT_EQ(service.events.front().parameters.value(QStringLiteral("dll_ver")),
              QStringLiteral(TESSEL_PROJECT_VERSION));
}

// Gives an empty list if the program does not start or takes longer than 60 seconds. The exit code
// is not examined, so callers must look for the lines they need; the split also leaves an empty
// last entry after the final newline.
QStringList runProbe(const QString& probeProgram, const QStringList& arguments)
{
    QProcess probe;
    probe.start(probeProgram, arguments);
    if (!probe.waitForFinished(60000))
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// The pair of lines shows both directions: the images appear with the module and vanish with it.
TEST(EmbeddedImages, AreRegisteredWhileTheModuleIsLoaded)
{
    const QStringList lines =
        runProbe(QStringLiteral(TESSEL_MODULE_PROBE),
                 {QStringLiteral("another_host"), QStringLiteral(TESSEL_MODULE_PATH)});
    EXPECT_TRUE(lines.contains(QStringLiteral("loaded.icons=yes")))
        << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("unloaded.icons=no")))
        << lines.join(' ').toStdString();
}

// The SDK registers the type and its conversion, so both outlive the module, which really unloads.
TEST(AppContextPointerType, ItsConversionIsTheSdksAndOutlivesTheModule)
{
    // Contains compares whole lines, so "unloaded.type=yes" cannot stand in for "type=yes". The
    // joined text serves just for the failure message.
    const QStringList lines =
        runProbe(QStringLiteral(TESSEL_APP_CONTEXT_PROBE), {QStringLiteral(TESSEL_MODULE_PATH)});
    const std::string all = lines.join(' ').toStdString();
    for (const char* expected :
         {"answer={\"appRunStatus\":true}", "type=yes", "loaded.converter=yes", "unloaded=yes",
          "unloaded.type=yes", "unloaded.converter=yes", "unloaded.conversion=yes"})
        EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected << " in " << all;
}

} // namespace
