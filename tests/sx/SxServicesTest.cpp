// sx's host services: each installed into the SDK while the services live, and every one
// uninstalled before the first of them is destroyed.

#include "SxServices.h"
#include "SxOptions.h"
#include "SxProfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A service as the SDK hands it out beside the member of SxServices that should be it.
struct InstalledService
{
    const char* name;
    // Both sides are functions, not stored pointers, because the installed service changes during
    // a test and has to be read at the moment of the check.
    std::function<const void*()> installed;
    std::function<const void*(SxServices&)> own;
};

// Each member is converted to the Service base before its address becomes a void pointer. An
// object with several bases can have a different address for each, so comparing the member's own
// address with instance() could fail for the right object. The extension registry depends on this,
// as one object serves as two services.
template <class Service>
InstalledService service(const char* name, Service* (*own)(SxServices&))
{
    return {name, [] { return static_cast<const void*>(Service::instance()); },
            [own](SxServices& services) { return static_cast<const void*>(own(services)); }};
}

// A service added to SxServices needs a row here, or neither test below will notice that it is
// left uninstalled.
const std::vector<InstalledService>& installedServices()
{
    static const std::vector<InstalledService> services{
        service<HostRuntime>("runtime", [](SxServices& s) -> HostRuntime* { return &s.runtime; }),
        service<HostRegistry>("registry",
                              [](SxServices& s) -> HostRegistry* { return &s.registry; }),
        service<HostUrlCheck>("url check",
                              [](SxServices& s) -> HostUrlCheck* { return &s.urlCheck; }),
        service<HostUsageEvents>("usage events",
                                 [](SxServices& s) -> HostUsageEvents* { return &s.usageLog; }),
        service<HostProductInfo>("product info",
                                 [](SxServices& s) -> HostProductInfo* { return &s.productInfo; }),
        service<HostAppManager>("app manager",
                                [](SxServices& s) -> HostAppManager* { return &s.appManager; }),
        service<HostFormulaEngine>(
            "formula engine",
            [](SxServices& s) -> HostFormulaEngine* { return s.formulaEngine.get(); }),
        service<HostJsCore>("JS core", [](SxServices& s) -> HostJsCore* { return &s.jsCore; }),
        service<HostExtensionApiMgr>(
            "extension registry",
            [](SxServices& s) -> HostExtensionApiMgr* { return &s.jsCore.extensions(); }),
        service<HostDeprecatedExtensionMgr>(
            "deprecated extension registry",
            [](SxServices& s) -> HostDeprecatedExtensionMgr* { return &s.jsCore.extensions(); }),
        service<HostBrowserBackend>(
            "browser backend",
            [](SxServices& s) -> HostBrowserBackend* { return &s.browserBackend; }),
        service<HostApplication>("application",
                                 [](SxServices& s) -> HostApplication* { return &s.application; }),
    };
    return services;
}

class SxServicesTest : public testing::Test
{
protected:
    // Settings and the usage log go into a temporary directory, which is removed with the fixture,
    // so a run leaves nothing behind and reads no real settings.
    SxServicesTest()
    {
        options.settingsDir = settings.path();
        options.usageLogPath = settings.filePath(QStringLiteral("usage.log"));
    }

    QTemporaryDir settings;
    SxOptions options;
};

TEST_F(SxServicesTest, InstallsEachServiceWhileTheyLive)
{
    {
        SxServices services(options, SxProfile::demo());
        for (const InstalledService& installed : installedServices())
            EXPECT_EQ(installed.installed(), installed.own(services)) << installed.name;
    }
    // The services are gone here, so only the installed side may be read; own would need a live
    // SxServices.
    for (const InstalledService& installed : installedServices())
        EXPECT_EQ(installed.installed(), nullptr) << installed.name;
}

TEST_F(SxServicesTest, UninstallsEveryServiceBeforeTheFirstIsDestroyed)
{
    // Held by pointer so that the test decides when destruction starts and can look at the result
    // afterwards.
    auto services = std::make_unique<SxServices>(options, SxProfile::demo());
    // The application is made last, so it is the first service destroyed.
    std::vector<std::string> stillInstalled;
    // Without this flag, a signal that never fired would leave the list empty and the test would
    // pass without checking anything.
    bool destroyed = false;
    // The lambda runs inside the application's destructor, during reset() below, and the locals it
    // refers to outlive that call. It asks just whether something is installed and touches no
    // service, since one is half destroyed.
    QObject::connect(&services->application, &QObject::destroyed, [&] {
        destroyed = true;
        for (const InstalledService& installed : installedServices()) {
            if (installed.installed())
                stillInstalled.push_back(installed.name);
        }
    });
    services.reset();
    ASSERT_TRUE(destroyed);
    // Comparing with an empty list makes a failure print the names of the services that were still
    // installed.
    EXPECT_EQ(stillInstalled, std::vector<std::string>{});
}

} // namespace
