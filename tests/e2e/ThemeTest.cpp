// The theme subscription in sx's pane fires on a skin switch; a replaced subscription no longer
// does.

#include "EveryFunctionPage.h"

using e2e::data;

TEST_F(EveryFunction, TheThemeSubscriptionFollowsTheSkinUntilItIsReplaced)
{
    ThemeWalk walk;
    walkThroughTheTheme(&walk);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(
        data(walk.first.value(QStringLiteral("text"))).value(QStringLiteral("theme")).toString(),
        QStringLiteral("dark"));
    EXPECT_EQ(
        data(walk.second.value(QStringLiteral("text"))).value(QStringLiteral("theme")).toString(),
        QStringLiteral("light"));
    EXPECT_EQ(walk.second.value(QStringLiteral("firstCalls")).toInt(), 1);
}
