// The app functions in sx's pane against the profile's apps: status, running, and closing an
// app's ribbon tab.

#include "EveryFunctionPage.h"

using e2e::parsed;

// The defaults are chosen so that a missing answer fails: toBool() gives false where true is
// expected, and toBool(true) gives true where false is expected. The app answers are JSON texts
// that need parsing.
TEST_F(EveryFunction, AppsOfTheProfileAreKnownRunAndTheirRibbonTabsClosed)
{
    const QJsonObject& r = direct;
    EXPECT_TRUE(parsed(r.value(QStringLiteral("getAppStatusKnown")))
                    .value(QStringLiteral("appStatus"))
                    .toBool());
    EXPECT_FALSE(parsed(r.value(QStringLiteral("getAppStatusUnknown")))
                     .value(QStringLiteral("appStatus"))
                     .toBool(true));
    EXPECT_TRUE(
        parsed(r.value(QStringLiteral("runApp"))).value(QStringLiteral("appRunStatus")).toBool());
    EXPECT_TRUE(parsed(r.value(QStringLiteral("runAppByCallChain")))
                    .value(QStringLiteral("appRunStatus"))
                    .toBool());
    // The ribbon answers are bare booleans, so they are read without parsing.
    EXPECT_TRUE(r.value(QStringLiteral("closeRibbon")).toBool());
    EXPECT_FALSE(r.value(QStringLiteral("closeRibbonUnknown")).toBool(true));
    // Beyond the returned answer, the reported line confirms that the tab was closed; a negative
    // result fails the check.
    EXPECT_GE(sx.waitForLine(QStringLiteral("ribbon tab CT_app_charts closed")), 0);
}
