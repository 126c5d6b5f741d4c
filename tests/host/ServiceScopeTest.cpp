#include "host/base/HostServiceScope.h"
#include "host/browser/HostUrlCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ServiceScopeTest, InstallsForItsLifetimeAndLeavesALaterInstallAlone)
{
    HostUrlCheck outer;
    HostUrlCheck inner;
    HostUrlCheck later;
    {
        std::optional<HostServiceScope<HostUrlCheck>> outerScope{std::in_place, &outer};
        EXPECT_EQ(HostUrlCheck::instance(), &outer);
        {
            HostServiceScope<HostUrlCheck> innerScope{&inner};
            EXPECT_EQ(HostUrlCheck::instance(), &inner);
        }
        // The inner scope uninstalled its own service; the outer one is not put back.
        EXPECT_EQ(HostUrlCheck::instance(), nullptr);

        HostServiceScope<HostUrlCheck> laterScope{&later};
        outerScope.reset();
        // The outer scope finds another service installed and leaves it.
        EXPECT_EQ(HostUrlCheck::instance(), &later);
    }
    EXPECT_EQ(HostUrlCheck::instance(), nullptr);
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
