// Runs with the module's folder as the install folder, as the module entry records it.

#include "CoreFakes.h"

#include "core/InstallFolder.h"
#include "core/UsageEvents.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class ModuleFolder : public ::testing::Environment
{
public:
    void SetUp() override { tessel::setInstallFolder(QStringLiteral(TESSEL_MODULE_FOLDER)); }
    void TearDown() override { tessel::setInstallFolder(QString()); }
};

const auto* const moduleFolder = ::testing::AddGlobalTestEnvironment(new ModuleFolder);

TEST(ModuleVersion, IsTheProjectVersionEmbeddedInTheModuleFile)
{
    EXPECT_EQ(tessel::moduleVersion(), QStringLiteral(TESSEL_PROJECT_VERSION));
}

TEST(ModuleVersion, IsReadOncePerProcess)
{
    const QString first = tessel::moduleVersion();
    tessel::setInstallFolder(QStringLiteral("/no/such/folder"));
    EXPECT_EQ(tessel::moduleVersion(), first);
    tessel::setInstallFolder(QStringLiteral(TESSEL_MODULE_FOLDER));
}

TEST(ModuleVersion, GoesWithEveryEventAsDllVer)
{
    corefakes::RecordingUsageEvents service;
    tessel::postUsageEvent("vas_popups_loaderro", "data1", QStringLiteral("cef_erro"));
    ASSERT_EQ(service.events.size(), 1u);
    EXPECT_EQ(service.events.front().parameters.value(QStringLiteral("dll_ver")),
              QStringLiteral(TESSEL_PROJECT_VERSION));
}

QStringList probeModule()
{
    QProcess probe;
    probe.start(QStringLiteral(TESSEL_MODULE_PROBE),
                {QStringLiteral("another_host"), QStringLiteral(TESSEL_MODULE_PATH)});
    if (!probe.waitForFinished(60000))
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
}

TEST(EmbeddedImages, AreRegisteredWhileTheModuleIsLoaded)
{
    const QStringList lines = probeModule();
    EXPECT_TRUE(lines.contains(QStringLiteral("loaded.icons=yes")))
        << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("unloaded.icons=no")))
        << lines.join(' ').toStdString();
}

} // namespace
