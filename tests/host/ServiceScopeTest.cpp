#include "host/base/HostServiceScope.h"
#include "host/browser/HostUrlCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceScopeTest, InstallsForItsLifetimeAndLeavesALaterInstallAlone)
{
    HostUrlCheck outer;
    HostUrlCheck inner;
    {
        HostServiceScope<HostUrlCheck> outerScope{&outer};
        EXPECT_EQ(HostUrlCheck::instance(), &outer);
        {
            HostServiceScope<HostUrlCheck> innerScope{&inner};
            EXPECT_EQ(HostUrlCheck::instance(), &inner);
        }
        // The inner scope uninstalled its own service; the outer one is not put back.
        EXPECT_EQ(HostUrlCheck::instance(), nullptr);

        HostUrlCheck::install(&inner);
    }
    // The outer scope finds another service installed and leaves it.
    EXPECT_EQ(HostUrlCheck::instance(), &inner);
    HostUrlCheck::install(nullptr);
}

TEST(ServiceScopeTest, InstalledServiceOwnsItsImplementation)
{
    {
        HostInstalledService<HostUrlCheck> skin;
        EXPECT_EQ(HostUrlCheck::instance(), skin.get());
    }
    EXPECT_EQ(HostUrlCheck::instance(), nullptr);
}

} // namespace
