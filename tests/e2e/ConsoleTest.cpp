// sx --console prints the pages' console messages on standard error: level, page, line, text.

#include "SxProcess.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString consolePage()
{
    return SxProcess::pageUrl(QStringLiteral("console.html"));
}

TEST(Console, WithTheOptionPagesMessagesReachStandardErrorWithLevelPageAndLine)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"), consolePage(),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("console-done")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const QString page = consolePage();
    for (const QString& expected :
         {QStringLiteral("console info %1:5: console-info").arg(page),
          QStringLiteral("console warning %1:6: console-warning").arg(page),
          QStringLiteral("console error %1:7: console-error").arg(page)})
        EXPECT_TRUE(sx.lines().contains(expected)) << expected.toStdString() << "\n"
                                                   << sx.log().toStdString();
    // The bridge's own warning of a refused call.
    const QStringList refusals = sx.lines().filter(QRegularExpression(QStringLiteral(
        "^console warning \\S+: Extension.msgBox: refused: expects 5 arguments, got 1$")));
    EXPECT_EQ(refusals.size(), 1) << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Console, WithoutTheOptionNothingIsPrinted)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), consolePage(),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("console-done")).contains(QStringLiteral("timeout")));
    EXPECT_FALSE(sx.log().contains(QStringLiteral("console warning ")));
    EXPECT_EQ(sx.quit(), 0);
}

} // namespace
