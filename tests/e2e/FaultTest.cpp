// Faults sx must survive: a hostile page, a pane page whose server goes away, a render process
// that dies, a page that hangs.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include "browser/SxHangWatchdog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

namespace {
// The add-in's pages, as the front-pages report names them.
const QString kLoading = QStringLiteral("tessel::KBrowserLoadingWidget");
const QString kFailure = QStringLiteral("tessel::KBrowserErrorWidget");
const QString kBrowser = QStringLiteral("tessel::KJSApiBrowserWidget");
} // namespace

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
    EXPECT_TRUE(hostile.value(QStringLiteral("tooHuge")).toBool());
    EXPECT_TRUE(sx.log().contains(QStringLiteral(
        "Extension.getAppStatus: refused: its arguments are more than 8 MiB of JSON")));
    EXPECT_EQ(hostile.value(QStringLiteral("surrogates")).toString(), QStringLiteral("OK"));
    EXPECT_TRUE(hostile.value(QStringLiteral("frozen")).toBool());
    EXPECT_TRUE(hostile.value(QStringLiteral("callHijacked")).toBool())
        << "the secret stays hidden";
    EXPECT_TRUE(
        sx.log().contains(QStringLiteral("Extension.msgBox: refused: expects 5 arguments, got 1")))
        << "a refused call tells the page's console why";
    const QJsonObject good = sx.waitForReport(QStringLiteral("second-loaded"));
    EXPECT_EQ(good.value(QStringLiteral("test")).toString(), QStringLiteral("OK"))
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Faults, APanePageWhoseServerStopsShowsTheFailurePageAndComesBackOnRetry)
{
    LocalHttpServer server;
    QFile page(QStringLiteral(E2E_PAGES "/served.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    server.setPage("/served.html", page.readAll());
    ASSERT_TRUE(server.start());
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), server.url(QStringLiteral("/served.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Served")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("served-loaded")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    ASSERT_GE(sx.waitForLine(QStringLiteral("load finished ") +
                             server.url(QStringLiteral("/served.html"))),
              0);

    server.stop();
    // The page reloads itself on the next skin switch, while its server is away.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    EXPECT_GE(
        sx.waitForLine(QStringLiteral("load failed ") + server.url(QStringLiteral("/served.html"))),
        0);
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                         QStringLiteral("load_erro"), 1),
              1);

    ASSERT_TRUE(server.start());
    // The failure page is showing: its reload link brings the page back.
    EXPECT_TRUE(sx.control(QStringLiteral("retry-pane"))) << sx.log().toStdString();
    EXPECT_FALSE(
        sx.waitForReport(QStringLiteral("served-loaded")).contains(QStringLiteral("timeout")));
    EXPECT_EQ(sx.quit(), 0);
}

// A link to an answer without content or to a download brings no document: the pane's page
// stays, working, and no failure page covers it. Qt 5 reports such a load as failed. A dead
// link after them still shows the failure page.
TEST(Faults, ANavigationThatBringsNoDocumentLeavesThePanePageShownAndWorking)
{
    LocalHttpServer gone;
    ASSERT_TRUE(gone.start());
    const QString dead = gone.url(QStringLiteral("/page.html"));
    gone.stop();
    LocalHttpServer server;
    QFile page(QStringLiteral(E2E_PAGES "/kept.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    server.setPage("/kept.html", page.readAll());
    server.setAnswer("/no-content", "204 No Content", QByteArray());
    server.setAnswer("/export.csv", "200 OK",
                     "Content-Type: text/csv\r\n"
                     "Content-Disposition: attachment; filename=\"export.csv\"\r\n",
                     "a,b\n1,2\n");
    ASSERT_TRUE(server.start());
    const QString kept = server.url(QStringLiteral("/kept.html?dead=") + dead);
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), kept, QStringLiteral("--pane-title"),
                          QStringLiteral("Kept")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("kept-loaded")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const QStringList skins{QStringLiteral("skin dark"), QStringLiteral("skin light")};
    int from = 0;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step == 0 ? "204" : step == 1 ? "download" : "dead link");
        ASSERT_TRUE(sx.control(skins[step % 2]));
        const QJsonObject alive = sx.waitForReport(QStringLiteral("kept-alive"));
        EXPECT_EQ(alive.value(QStringLiteral("step")).toInt(-1), step) << sx.log().toStdString();
        EXPECT_EQ(alive.value(QStringLiteral("test")).toString(), QStringLiteral("OK"));
        const bool fails = step == 2;
        from = sx.waitForLine(fails ? QStringLiteral("load failed ") + dead
                                    : QStringLiteral("load brought no document, kept ") + kept,
                              from) +
               1;
        ASSERT_GT(from, 0) << sx.log().toStdString();
        EXPECT_EQ(sx.controlObject(QStringLiteral("front-pages"))
                      .value(QStringLiteral("pane"))
                      .toString(),
                  fails ? kFailure : kBrowser);
        EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                             QStringLiteral("load_erro"), fails ? 1 : 0),
                  fails ? 1 : 0);
    }
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Faults, ARenderProcessKilledOnceReloadsAndTwiceShowsTheFailurePage)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"), SxProcess::pageUrl(QStringLiteral("second.html")),
                  QStringLiteral("--pane-title"), QStringLiteral("Crash")}));
    const QString loaded =
        QStringLiteral("load finished ") + SxProcess::pageUrl(QStringLiteral("second.html"));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));
    const int firstLoad = sx.waitForLine(loaded);
    ASSERT_GE(firstLoad, 0);

    ASSERT_TRUE(sx.control(QStringLiteral("kill-pane-renderer")));
    EXPECT_EQ(
        sx.waitForReport(QStringLiteral("second-loaded")).value(QStringLiteral("test")).toString(),
        QStringLiteral("OK"))
        << "the first crash reloads the page";
    ASSERT_GE(sx.waitForLine(loaded, firstLoad + 1), 0);

    ASSERT_TRUE(sx.control(QStringLiteral("kill-pane-renderer")));
    const int firstEnd = sx.waitForLine(QStringLiteral("render process ended"));
    EXPECT_GE(sx.waitForLine(QStringLiteral("render process ended"), firstEnd + 1), 0);
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                         QStringLiteral("cef_erro"), 2),
              2);
    // The second crash leaves the failure page: its reload link works.
    EXPECT_TRUE(sx.control(QStringLiteral("retry-pane")));
    EXPECT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));
    EXPECT_EQ(sx.quit(), 0);
}

namespace {
// Longer than sx's watchdog lets a page go without answering, with room for its probe interval.
constexpr int kLongerThanTheHangLimitMs = 2 * SxHangWatchdog::kHangLimitMs;

int lineCount(const SxProcess& sx, const QString& text)
{
    int count = 0;
    for (const QString& line : sx.lines())
        count += line.contains(text) ? 1 : 0;
    return count;
}
} // namespace

TEST(Faults, APanePageThatHangsOnEveryLoadIsEndedReloadedOnceAndLeftOnTheFailurePage)
{
    SxProcess sx;
    const QString url = SxProcess::pageUrl(QStringLiteral("hang.html"));
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), url, QStringLiteral("--pane-title"),
                          QStringLiteral("Hang")}));
    for (int hang = 0; hang < 2; ++hang) {
        ASSERT_FALSE(
            sx.waitForReport(QStringLiteral("hang-start")).contains(QStringLiteral("timeout")))
            << "load " << hang << "\n"
            << sx.log().toStdString();
        const int hung = sx.waitForLine(QStringLiteral(" hung: no answer to probe "),
                                        sx.lines().size() - 1, 3 * kLongerThanTheHangLimitMs);
        ASSERT_GE(hung, 0) << "hang " << hang << "\n" << sx.log().toStdString();
        ASSERT_GE(sx.waitForLine(QStringLiteral("render process ended"), hung), 0);
    }
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                         QStringLiteral("cef_erro"), 2),
              2);
    // The control channel answers while the failure page is up: sx itself never hung.
    const QJsonObject front = sx.controlObject(QStringLiteral("front-pages"));
    EXPECT_EQ(front.value(QStringLiteral("pane")).toString(),
              QStringLiteral("tessel::KBrowserErrorWidget"))
        << sx.log().toStdString();
    EXPECT_EQ(lineCount(sx, QStringLiteral("load finished ") + url), 2)
        << "the first hang reloads, the second does not";
    EXPECT_EQ(sx.topLevels().join(QLatin1Char(',')).toStdString(), "SxMainWindow");
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Faults, APageWaitingOnItsOwnAlertIsNotTakenForHung)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"),
                  SxProcess::pageUrl(QStringLiteral("hang.html")) + QStringLiteral("?alert"),
                  QStringLiteral("--pane-title"), QStringLiteral("Alert")}));
    ASSERT_FALSE(sx.waitForReport(QStringLiteral("hang-alert")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const int alertUp = sx.lines().size() - 1;
    EXPECT_LT(sx.waitForLine(QStringLiteral(" hung: "), alertUp, kLongerThanTheHangLimitMs), 0)
        << sx.log().toStdString();
    EXPECT_TRUE(sx.control(QStringLiteral("accept-page-dialogs")));
    // Once the alert is gone the page hangs for good, and that is noticed.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("hang-start")).contains(QStringLiteral("timeout")));
    EXPECT_GE(sx.waitForLine(QStringLiteral(" hung: "), alertUp, 3 * kLongerThanTheHangLimitMs), 0)
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

namespace {
// Where the page is shown, how to reach its renderer and the top-level windows it leaves.
struct KilledHost
{
    const char* name;
    const char* usageEvent; // posted for each crash and load error
    const char* option;
    const char* killCommand;
    const char* retryCommand;
    const char* frontKey;  // in the front-pages report
    const char* topLevels; // the visible top-level windows at the end, sorted
};

// What the add-in shows once a renderer died, by its rules: a crash of the browser it adopted
// (its first load ended) reloads the first time in the widget's life and shows the failure page
// after that; a crash before the first load ended is not the widget's, and the load itself then
// decides (a failed load shows the failure page, Chromium's new renderer may load the page).
enum class Outcome
{
    Reload,
    Failure,
    Loaded
};

class RendererDeathsInARow : public testing::TestWithParam<KilledHost>
{
protected:
    static constexpr int kKills = 50;
    // After a retry the page loads 300 ms later: kills land before, during and after its load.
    static constexpr int kLatestKillMs = 900;

    void SetUp() override
    {
        ASSERT_TRUE(sx.start(
            {QLatin1String(host.option), SxProcess::pageUrl(QStringLiteral("second.html"))}));
        ASSERT_GE(sx.waitForLine(QStringLiteral(" load finished ")), 0) << sx.log().toStdString();
    }

    QString front()
    {
        const QJsonValue pages =
            sx.controlObject(QStringLiteral("front-pages")).value(QLatin1String(host.frontKey));
        return pages.isArray() ? pages.toArray().first().toString() : pages.toString();
    }
    // Not counting a window's spare, which comes and goes with the loads.
    int webViews()
    {
        const QJsonObject pages = sx.controlObject(QStringLiteral("front-pages"));
        return pages.value(QStringLiteral("webViews")).toInt(-1) -
               pages.value(QStringLiteral("spareViews")).toInt();
    }
    // Asks for the kill until a renderer is there to take it (none while a reload waits).
    bool killWhenThere()
    {
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (sx.control(QLatin1String(host.killCommand)))
                return true;
            pause(10);
        }
        return false;
    }
    void pause(int ms) { sx.waitForLine(QStringLiteral("never printed"), 0, ms); }
    // The line of the `nth` line (from 1) that contains `text`, waiting for it; -1 if none came.
    int nthLine(const QString& text, int nth)
    {
        for (int wait = 0; wait < 400; ++wait) {
            int seen = 0;
            const QStringList lines = sx.lines();
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].contains(text) && ++seen == nth)
                    return i;
            }
            pause(50);
        }
        return -1;
    }
    // How the death announced on line `ended` must end, read from what the view reported.
    Outcome outcomeOf(int ended)
    {
        static const QRegularExpression viewOf(QStringLiteral("view (\\d+) render process ended"));
        const QString view = viewOf.match(sx.lines()[ended]).captured(1);
        const QString loadOfView = QStringLiteral("view %1 load ").arg(view);
        const QStringList before = sx.lines().mid(0, ended);
        const bool adopted = std::any_of(before.cbegin(), before.cend(), [&](const QString& line) {
            return line.contains(loadOfView);
        });
        if (adopted)
            return ++crashesSeen == 1 ? Outcome::Reload : Outcome::Failure;
        const int load = sx.waitForLine(loadOfView, ended + 1, 20000);
        EXPECT_GE(load, 0) << "the load after an early death ends";
        if (load < 0 || !sx.lines()[load].contains(QLatin1String(" load failed ")))
            return Outcome::Loaded;
        ++loadErrors;
        return Outcome::Failure;
    }

    const KilledHost& host = GetParam();
    SxProcess sx;
    int crashesSeen = 0; // of adopted browsers: the ones the add-in counts
    int loadErrors = 0;
};
} // namespace

TEST_P(RendererDeathsInARow, EndWhereThePanesAndDialogsRulesSayAndLeaveNothingBehind)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelay(0, kLatestKillMs);
    const int viewsWithThePage = webViews();

    int outcomes[3] = {};
    for (int kill = 1; kill <= kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        pause(killDelay(random));
        ASSERT_TRUE(killWhenThere()) << sx.log().toStdString();
        const int ended = nthLine(QStringLiteral("render process ended"), kill);
        ASSERT_GE(ended, 0) << sx.log().toStdString();
        const Outcome outcome = outcomeOf(ended);
        ++outcomes[int(outcome)];
        switch (outcome) {
        case Outcome::Reload:
            ASSERT_EQ(front().toStdString(), kLoading.toStdString()) << sx.log().toStdString();
            break; // the next kill falls somewhere in that reload
        case Outcome::Failure:
            ASSERT_EQ(front().toStdString(), kFailure.toStdString()) << sx.log().toStdString();
            if (kill < kKills) {
                ASSERT_TRUE(sx.control(QLatin1String(host.retryCommand)));
            }
            break;
        case Outcome::Loaded:
            ASSERT_EQ(front().toStdString(), kBrowser.toStdString()) << sx.log().toStdString();
            break;
        }
    }
    std::cout << "[          ] " << kKills << " kills: " << outcomes[int(Outcome::Reload)]
              << " reloaded, " << outcomes[int(Outcome::Failure)] << " failure page, "
              << outcomes[int(Outcome::Loaded)] << " loaded anyway; " << crashesSeen
              << " crashes of an adopted browser, " << loadErrors << " load errors\n";
    EXPECT_EQ(sx.usageEventCountReaching(QLatin1String(host.usageEvent), QStringLiteral("cef_erro"),
                                         crashesSeen),
              crashesSeen);
    EXPECT_EQ(sx.usageEventCountReaching(QLatin1String(host.usageEvent),
                                         QStringLiteral("load_erro"), loadErrors),
              loadErrors);

    // The failure page still brings the page back, in one view.
    if (front() == kFailure) {
        ASSERT_TRUE(sx.control(QLatin1String(host.retryCommand)));
    }
    for (int wait = 0; wait < 200 && front() != kBrowser; ++wait)
        pause(50);
    EXPECT_EQ(front().toStdString(), kBrowser.toStdString());
    EXPECT_EQ(webViews(), viewsWithThePage) << "every killed page's view is gone";
    EXPECT_EQ(sx.topLevels().join(QLatin1Char(',')).toStdString(), host.topLevels);
    EXPECT_EQ(sx.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, RendererDeathsInARow,
    testing::Values(KilledHost{"Pane", "vas_taskpane_loaderro", "--open-pane", "kill-pane-renderer",
                               "retry-pane", "pane", "SxMainWindow"},
                    KilledHost{"Dialog", "vas_popups_loaderro", "--open-dialog",
                               "kill-dialog-renderer", "retry-dialog", "dialogs",
                               // no shadow border: Xvfb runs no compositor
                               "SxMainWindow,tessel::KJSWebDialog"}),
    [](const testing::TestParamInfo<KilledHost>& row) { return std::string(row.param.name); });
