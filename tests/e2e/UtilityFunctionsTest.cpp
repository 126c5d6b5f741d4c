// The Extension object in sx's pane: its functions, their result types, and the utility
// functions that answer at once or open a web page.

#include "EveryFunctionPage.h"

#include <QJsonArray>

using e2e::parsed;

// Checks the results the fixture holds in `direct`. The number of names is exact, so adding or
// removing a function on the Extension object means changing the 28 here as well.
TEST_F(EveryFunction, TheExtensionHasEveryFunctionWithItsResultType)
{
    const QJsonObject& r = direct;
    EXPECT_EQ(r.value(QStringLiteral("functionNames")).toArray().size(), 28);
    EXPECT_EQ(r.value(QStringLiteral("test")).toString(), QStringLiteral("OK"));
    const QJsonObject color = parsed(r.value(QStringLiteral("getColor")));
    EXPECT_EQ(color.value(QStringLiteral("r")).toInt(), 29);
    EXPECT_EQ(color.value(QStringLiteral("g")).toInt(), 111);
    EXPECT_EQ(color.value(QStringLiteral("b")).toInt(), 66);
    const QJsonObject types = r.value(QStringLiteral("types")).toObject();
    EXPECT_EQ(types.value(QStringLiteral("test")).toString(), QStringLiteral("string"));
    EXPECT_EQ(types.value(QStringLiteral("readRegInt")).toString(), QStringLiteral("number"));
    EXPECT_EQ(types.value(QStringLiteral("isLogin")).toString(), QStringLiteral("boolean"));
    EXPECT_EQ(types.value(QStringLiteral("showTaskPaneOnEmptyTitle")).toString(),
              QStringLiteral("boolean"));
}

// Both waits search the log from its first line, so the order of the two openings does not matter
// and lines printed before this test count too. The result is a line index, where 0 is a valid hit
// and -1 means none came.
TEST_F(EveryFunction, OpenWebUrlAndFeedbackOpenTheirPages)
{
    EXPECT_GE(sx.waitForLine(QStringLiteral("open url https://example.org/e2e")), 0);
    EXPECT_GE(sx.waitForLine(QStringLiteral("open url https://feedback.tessel.example")), 0);
}
