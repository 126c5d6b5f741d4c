// Faults sx must survive: a page that throws, loops and sends what no page should.

#include "SxProcess.h"


#include <gtest/gtest.h>


TEST(Faults, AHostilePageLeavesSxWorkingForTheNextPage)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"), SxProcess::pageUrl(QStringLiteral("hostile.html")),
                  QStringLiteral("--pane-title"), QStringLiteral("Hostile")}));
    const QJsonObject hostile = sx.waitForReport(QStringLiteral("hostile-done"), 180000);
    ASSERT_FALSE(hostile.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(hostile.value(QStringLiteral("loops")).toInt(), 100000);
    EXPECT_EQ(hostile.value(QStringLiteral("lastTest")).toString(), QStringLiteral("OK"));
    EXPECT_EQ(hostile.value(QStringLiteral("intFromGarbage")).toInt(-1), 5);
    EXPECT_EQ(hostile.value(QStringLiteral("hugeLength")).toInt(), 0);
    EXPECT_EQ(hostile.value(QStringLiteral("surrogates")).toString(), QStringLiteral("OK"));
    EXPECT_TRUE(hostile.value(QStringLiteral("frozen")).toBool());
    const QJsonObject good = sx.waitForReport(QStringLiteral("second-loaded"));
    EXPECT_EQ(good.value(QStringLiteral("test")).toString(), QStringLiteral("OK"))
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}
