// sx's own chrome: --scale grows its fonts and never its window past the screen, and the task
// pane dock shows only with a pane.

#include "SxProcess.h"

#include <gtest/gtest.h>

namespace {

// The main window's report once the start page (and the page of `more`, when it has one) is up.
QJsonObject mainWindowAt(const QString& scale, const QStringList& more = {})
{
    SxProcess sx;
    if (!sx.start(QStringList{QStringLiteral("--scale"), scale} + more))
        return {};
    // The start page is page 1; a pane or dialog of the command line may open its document first.
    sx.waitForLine(QStringLiteral("sx.page: page 1 document "));
    if (!more.isEmpty()) {
        EXPECT_FALSE(
            sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));
    }
    const QJsonObject report = sx.controlObject(QStringLiteral("main-window"));
    EXPECT_EQ(sx.quit(), 0);
    return report;
}

TEST(Chrome, ScaleGrowsSxsFontsAndTheWindowStaysOnTheScreen)
{
    const QJsonObject plain = mainWindowAt(QStringLiteral("1"));
    const QJsonObject large = mainWindowAt(QStringLiteral("2"));
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    EXPECT_GE(large.value(QStringLiteral("fontPixels")).toInt(),
              2 * plain.value(QStringLiteral("fontPixels")).toInt() - 1);
    for (const char* side : {"width", "height"}) {
        const QString screen =
            QStringLiteral("screen") + QChar(side[0]).toUpper() + QLatin1String(side + 1);
        EXPECT_LE(large.value(QLatin1String(side)).toInt(), large.value(screen).toInt()) << side;
    }
}

TEST(Chrome, TheTaskPaneDockShowsOnlyWithAPane)
{
    const QString page = SxProcess::pageUrl(QStringLiteral("second.html"));
    const QJsonObject dialogOnly =
        mainWindowAt(QStringLiteral("1"), {QStringLiteral("--open-dialog"), page});
    ASSERT_FALSE(dialogOnly.isEmpty());
    EXPECT_FALSE(dialogOnly.value(QStringLiteral("dockVisible")).toBool());
    const QJsonObject pane =
        mainWindowAt(QStringLiteral("1"), {QStringLiteral("--open-pane"), page});
    EXPECT_TRUE(pane.value(QStringLiteral("dockVisible")).toBool());
}

} // namespace
