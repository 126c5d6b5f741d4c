// dataCollect in sx's pane posts the page's event with its parameters and the app's plug-in
// version.

#include "EveryFunctionPage.h"

TEST_F(EveryFunction, DataCollectPostsThePagesEventWithThePluginVersion)
{
    const QJsonObject event = e2e::usageEvent(sx, QStringLiteral("e2e_event"));
    const QJsonObject params = event.value(QStringLiteral("params")).toObject();
    EXPECT_EQ(params.value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    EXPECT_EQ(params.value(QStringLiteral("n")).toString(), QStringLiteral("3"));
    EXPECT_EQ(params.value(QStringLiteral("plugin_version")).toString(), QStringLiteral("9.8.7"));
    EXPECT_FALSE(params.value(QStringLiteral("dll_ver")).toString().isEmpty());
}
