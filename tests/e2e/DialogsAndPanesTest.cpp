// Dialogs and panes in sx: a dialog's page hides, reshows and closes its dialog, showTaskPane
// reuses the window's pane, each main window has a pane of its own, and the sample's pane and
// dialog talk to each other; a closed main window leaves none of its views behind.

#include "EveryFunctionPage.h"

#include <QThread>

TEST_F(EveryFunction, ADialogsPageHidesShowsAgainAndClosesItsDialog)
{
    DialogWalk walk;
    walkThroughTheDialog(&walk);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(walk.opened.value(QStringLiteral("result")).toBool());
    EXPECT_TRUE(walk.loaded.value(QStringLiteral("hasExtension")).toBool());
    EXPECT_TRUE(walk.goneWhileHidden);
    EXPECT_TRUE(walk.backWhenReshown);
    EXPECT_TRUE(walk.closing.value(QStringLiteral("showTaskPane")).toBool());
    EXPECT_GE(walk.closeLine, 0);
    EXPECT_TRUE(walk.goneWhenClosed);
}

// showTaskPane from the closing dialog reused the window's pane: the second page runs in the same
// page, and its modal message box and payment dialog open.
TEST_F(EveryFunction, ShowTaskPaneReusesTheWindowsPane)
{
    EXPECT_EQ(direct.value(QStringLiteral("msgBoxRefused")).toString(),
              QStringLiteral("undefined"));
    DialogWalk dialog;
    walkThroughTheDialog(&dialog);
    if (HasFatalFailure())
        return;
    const QJsonObject second = sx.waitForReport(QStringLiteral("second-loaded"));
    EXPECT_EQ(second.value(QStringLiteral("test")).toString(), QStringLiteral("OK"));
    const int panePage = sx.pageNumberOf(pane);
    EXPECT_GT(panePage, 0);
    EXPECT_EQ(sx.pageNumberOf(SxProcess::pageUrl(QStringLiteral("second.html")) +
                              QStringLiteral("?last")),
              panePage);
    EXPECT_EQ(second.value(QStringLiteral("msgBox")).toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(e2e::eventually(sx, [](const QStringList& t) {
        return t.contains(QStringLiteral("HostMessageDialog")) &&
               t.contains(QStringLiteral("HostPayDialog"));
    }));
}

// The sample's pane and dialog greet each other over a BroadcastChannel, whichever starts first;
// each page shows what it receives and logs it on the console.
TEST(MiniProgram, TheSamplesPaneAndDialogTalkOverABroadcastChannel)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"),
                  e2e::samplePageUrl(QStringLiteral("index.html")), QStringLiteral("--pane-title"),
                  QStringLiteral("Sample"), QStringLiteral("--open-dialog"),
                  e2e::samplePageUrl(QStringLiteral("dialog.html"))}));
    EXPECT_GE(sx.waitForLine(QStringLiteral(
                  "miniprogram: pane received hello from the dialog: The dialog is open.")),
              0)
        << sx.log().toStdString();
    EXPECT_GE(sx.waitForLine(QStringLiteral("miniprogram: dialog received welcome from the pane: "
                                            "Welcome. The pane has counted 0 clicks.")),
              0)
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

TEST(MiniProgram, EachMainWindowHasItsOwnPaneAndReusesIt)
{
    SxProcess sx;
    const QString first = SxProcess::pageUrl(QStringLiteral("multi.html"));
    const QString second = SxProcess::pageUrl(QStringLiteral("second.html"));
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), first, QStringLiteral("--pane-title"),
                          QStringLiteral("One")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("multi-loaded")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("new-window")));

    // The first window's page asks for a pane: the new window is the current one.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("multi-asked")).value(QStringLiteral("result")).toBool());
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("multi-asked")).value(QStringLiteral("result")).toBool());
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));

    const int firstPane = sx.pageNumberOf(first);
    const int secondPane = sx.pageNumberOf(second + QStringLiteral("?n=1"));
    EXPECT_GT(firstPane, 0);
    EXPECT_NE(secondPane, firstPane) << "the new window got a pane of its own";
    EXPECT_EQ(sx.pageNumberOf(second + QStringLiteral("?n=2")), secondPane)
        << "and reused it the second time";
    EXPECT_EQ(sx.topLevels().count(QStringLiteral("SxMainWindow")), 2);
    EXPECT_EQ(sx.quit(), 0);
}

namespace {

int webViews(SxProcess& sx)
{
    return sx.controlObject(QStringLiteral("front-pages"))
        .value(QStringLiteral("webViews"))
        .toInt(-1);
}

// Web views alive in sx, polled until they are `wanted` or 5 s have passed.
int webViewsSettlingAt(SxProcess& sx, int wanted)
{
    int views = webViews(sx);
    for (int attempt = 0; attempt < 50 && views != wanted; ++attempt) {
        QThread::msleep(100);
        views = webViews(sx);
    }
    return views;
}

} // namespace

// A closed main window takes its start page, its pane and its spare view along: none of them
// stays behind to hold a renderer or memory, whether or not windows keep a spare.
TEST(MainWindows, AClosedWindowLeavesNoViewBehind)
{
    for (const bool spare : {false, true}) {
        SCOPED_TRACE(spare ? "with spare views" : "without spare views");
        SxProcess sx;
        ASSERT_TRUE(
            sx.start(spare ? QStringList{} : QStringList{QStringLiteral("--no-spare-view")}));
        if (spare) {
            ASSERT_GE(sx.waitForLine(QStringLiteral("spare view ready")), 0)
                << sx.log().toStdString();
        }
        const int before = webViews(sx);
        ASSERT_GT(before, 0) << sx.log().toStdString();
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(sx.control(QStringLiteral("new-window")));
            ASSERT_TRUE(sx.control(QStringLiteral("open-pane ") +
                                   SxProcess::pageUrl(QStringLiteral("second.html"))));
            ASSERT_FALSE(sx.waitForReport(QStringLiteral("second-loaded"))
                             .contains(QStringLiteral("timeout")))
                << sx.log().toStdString();
            EXPECT_GT(webViews(sx), before) << "the new window's views";
            ASSERT_TRUE(sx.control(QStringLiteral("close-window")));
            EXPECT_EQ(webViewsSettlingAt(sx, before), before) << "round " << round;
        }
        EXPECT_EQ(sx.topLevels().count(QStringLiteral("SxMainWindow")), 1);
        EXPECT_EQ(sx.quit(), 0);
    }
}
