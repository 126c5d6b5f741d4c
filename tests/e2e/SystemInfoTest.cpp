// getSystemInfo in sx's pane answers the profile's product information and the skin.

#include "EveryFunctionPage.h"

using e2e::data;

TEST_F(EveryFunction, SystemInfoComesFromTheProfileAndTheSkin)
{
    const QJsonObject system = data(direct.value(QStringLiteral("getSystemInfo")));
    EXPECT_EQ(system.value(QStringLiteral("channel")).toString(), QStringLiteral("e2e-channel"));
    EXPECT_EQ(system.value(QStringLiteral("version")).toString(), QStringLiteral("12.3.4.5"));
    EXPECT_EQ(system.value(QStringLiteral("deviceKey")).toString(), QStringLiteral("e2e-device"));
    EXPECT_EQ(system.value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
}
