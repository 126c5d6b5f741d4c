// The first pane of a main window, or a dialog over it, takes over the window's warm spare view,
// whose Show and Hide events were held back while it moved: the page must still behave as a
// page shown in a view of its own.

#include "SxProcess.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The next report `name` whose `key` is `wanted`, skipping earlier ones; a "timeout" one if none.
QJsonObject reportWith(SxProcess& sx, const QString& name, const QString& key,
                       const QJsonValue& wanted)
{
    for (;;) {
        const QJsonObject report = sx.waitForReport(name, 10000);
        if (report.contains(QStringLiteral("timeout")) || report.value(key) == wanted)
            return report;
    }
}

// Opens spare.html with `command` (open-pane or open-dialog) once a spare is ready, and checks
// the page took the spare and shows as a page of its own view does: painted, visible, with the
// bridge. Answers the "painted" report; ADD_FAILURE()s when it did not come.
QJsonObject openOnTheSpare(SxProcess& sx, const QString& command)
{
    const QString page = SxProcess::pageUrl(QStringLiteral("spare.html"));
    if (!sx.control(command + QLatin1Char(' ') + page))
        ADD_FAILURE() << command.toStdString() << " failed";
    const QJsonObject painted = sx.waitForReport(QStringLiteral("painted"));
    if (painted.contains(QStringLiteral("timeout"))) {
        ADD_FAILURE() << "never painted\n" << sx.log().toStdString();
        return painted;
    }
    EXPECT_GE(sx.waitForLine(QStringLiteral("is a spare view"), 0, 0), 0)
        << command.toStdString() << " did not take the spare view\n"
        << sx.log().toStdString();
    EXPECT_EQ(painted.value(QStringLiteral("visibility")).toString(), QLatin1String("visible"));
    EXPECT_TRUE(painted.value(QStringLiteral("bridge")).toBool()) << "the bridge was given";
    EXPECT_GT(painted.value(QStringLiteral("width")).toInt(), 0);
    return painted;
}

// `focus` (focus-pane or focus-dialog), then key `letter`: the page has the focus and the key,
// and about:blank, which the spare loaded first, is no entry it can go back to.
void expectKeyReachesThePage(SxProcess& sx, const QString& focus, const QString& letter)
{
    ASSERT_TRUE(sx.control(focus));
    ASSERT_TRUE(sx.control(QStringLiteral("key ") + letter));
    const QJsonObject key = sx.waitForReport(QStringLiteral("key"), 10000);
    ASSERT_FALSE(key.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(key.value(QStringLiteral("key")).toString().toLower(), letter.toLower());
    EXPECT_TRUE(key.value(QStringLiteral("focused")).toBool());
    EXPECT_EQ(key.value(QStringLiteral("history")).toInt(), 1);
}

// After `command`, the page reports `visibility`.
void expectVisibilityAfter(SxProcess& sx, const QString& command, const QString& visibility)
{
    ASSERT_TRUE(sx.control(command));
    EXPECT_FALSE(
        reportWith(sx, QStringLiteral("visibility"), QStringLiteral("visibility"), visibility)
            .contains(QStringLiteral("timeout")))
        << command.toStdString() << "\n"
        << sx.log().toStdString();
}

} // namespace

TEST(SpareView, TheHandedOverPagePaintsResizesTakesKeysAndTellsItsVisibility)
{
    SxProcess sx;
    // --open-pane would open its pane before the spare is warm.
    ASSERT_TRUE(sx.start({}));
    ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready")), 0) << sx.log().toStdString();
    const QJsonObject painted = openOnTheSpare(sx, QStringLiteral("open-pane"));

    const int height = painted.value(QStringLiteral("height")).toInt();
    ASSERT_TRUE(sx.control(QStringLiteral("resize-window 1000 500")));
    const QJsonObject resized = sx.waitForReport(QStringLiteral("resized"), 10000);
    ASSERT_FALSE(resized.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_NE(resized.value(QStringLiteral("height")).toInt(), height);

    expectKeyReachesThePage(sx, QStringLiteral("focus-pane"), QStringLiteral("A"));
    expectVisibilityAfter(sx, QStringLiteral("hide-pane"), QStringLiteral("hidden"));
    expectVisibilityAfter(sx, QStringLiteral("show-pane"), QStringLiteral("visible"));
    EXPECT_EQ(sx.quit(), 0);
}

// A dialog is a window of its own: the spare leaves the main window for it, and the main window
// gets a new spare once the dialog's page has loaded. (A dialog's size is its call's: no resize.)
TEST(SpareView, ADialogTakesTheSpareOfTheWindowItOpensOver)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({}));
    ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready")), 0) << sx.log().toStdString();
    openOnTheSpare(sx, QStringLiteral("open-dialog"));
    // spare.html's dialog hides itself on H, as its page may.
    expectKeyReachesThePage(sx, QStringLiteral("focus-dialog"), QStringLiteral("H"));
    EXPECT_FALSE(reportWith(sx, QStringLiteral("visibility"), QStringLiteral("visibility"),
                            QStringLiteral("hidden"))
                     .contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    expectVisibilityAfter(sx, QStringLiteral("reshow-dialog"), QStringLiteral("visible"));

    // The refill: a second spare becomes ready, and the window's next pane takes it.
    const int handedOver = sx.waitForLine(QStringLiteral("is a spare view"), 0, 0);
    ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready"), handedOver + 1), 0)
        << sx.log().toStdString();
    ASSERT_TRUE(sx.control(QStringLiteral("open-pane ") +
                           SxProcess::pageUrl(QStringLiteral("spare.html"))));
    EXPECT_FALSE(reportWith(sx, QStringLiteral("painted"), QStringLiteral("bridge"), true)
                     .contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    EXPECT_GE(sx.waitForLine(QStringLiteral("is a spare view"), handedOver + 1), 0)
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

// The first window waits for its start page before it makes its spare; a later window, which
// loads none, makes one at once, and its first pane takes it.
TEST(SpareView, ALaterWindowsFirstPaneTakesThatWindowsSpare)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({}));
    const int firstReady = sx.waitForLine(QStringLiteral("spare view ready"));
    ASSERT_GE(firstReady, 0) << sx.log().toStdString();
    ASSERT_TRUE(sx.control(QStringLiteral("new-window")));
    ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready"), firstReady + 1), 0)
        << sx.log().toStdString();
    openOnTheSpare(sx, QStringLiteral("open-pane"));
    EXPECT_EQ(sx.quit(), 0);
}

// A spare whose renderer ends (killed here, as the kernel's out-of-memory killer would) is no
// spare any more: a new one takes its place, and the next pane takes that one.
TEST(SpareView, ASpareWhoseRendererEndedIsReplaced)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({}));
    const int ready = sx.waitForLine(QStringLiteral("spare view ready"));
    ASSERT_GE(ready, 0) << sx.log().toStdString();
    ASSERT_TRUE(sx.control(QStringLiteral("kill-spare-renderer")));
    const int replaced = sx.waitForLine(QStringLiteral("a new spare follows"), ready);
    ASSERT_GE(replaced, 0) << sx.log().toStdString();
    ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready"), replaced), 0)
        << sx.log().toStdString();
    openOnTheSpare(sx, QStringLiteral("open-pane"));
    EXPECT_EQ(sx.quit(), 0);
}
