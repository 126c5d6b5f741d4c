// Faults sx must survive: a hostile page, a pane page whose server goes away, a render process
// that dies, a page that hangs.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include "browser/SxHangWatchdog.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
int usageEventCount(const SxProcess& sx, const QString& name, const QString& data1)
{
    int count = 0;
    for (const QString& line : sx.usageEvents()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QStringLiteral("event")).toString() == name &&
            event.value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("data1"))
                    .toString() == data1)
            ++count;
    }
    return count;
}

// The event is written right after the log line that announces its cause: asks until it is there
// (or ten seconds passed).
int usageEventCountReaching(SxProcess& sx, const QString& name, const QString& data1, int wanted)
{
    int count = usageEventCount(sx, name, data1);
    for (int attempt = 0; attempt < 100 && count < wanted; ++attempt) {
        sx.waitForLine(QStringLiteral("never printed"), 0, 100);
        count = usageEventCount(sx, name, data1);
    }
    return count;
}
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
    EXPECT_EQ(hostile.value(QStringLiteral("surrogates")).toString(), QStringLiteral("OK"));
    EXPECT_TRUE(hostile.value(QStringLiteral("frozen")).toBool());
    EXPECT_TRUE(hostile.value(QStringLiteral("callHijacked")).toBool())
        << "the secret stays hidden";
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
    EXPECT_EQ(usageEventCountReaching(sx, QStringLiteral("vas_taskpane_loaderro"),
                                      QStringLiteral("load_erro"), 1),
              1);

    ASSERT_TRUE(server.start());
    // The failure page is showing: its reload link brings the page back.
    EXPECT_TRUE(sx.control(QStringLiteral("retry-pane"))) << sx.log().toStdString();
    EXPECT_FALSE(
        sx.waitForReport(QStringLiteral("served-loaded")).contains(QStringLiteral("timeout")));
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
    EXPECT_EQ(usageEventCountReaching(sx, QStringLiteral("vas_taskpane_loaderro"),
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
    EXPECT_EQ(usageEventCountReaching(sx, QStringLiteral("vas_taskpane_loaderro"),
                                      QStringLiteral("cef_erro"), 2),
              2);
    // The control channel answers while the failure page is up: sx itself never hung.
    const QJsonObject front = sx.controlObject(QStringLiteral("front-pages"));
    EXPECT_EQ(front.value(QStringLiteral("pane")).toString(),
              QStringLiteral("tessel::KBrowserErrorWidget"))
        << sx.log().toStdString();
    EXPECT_EQ(lineCount(sx, QStringLiteral("load finished ") + url), 2)
        << "the first hang reloads, the second does not";
    EXPECT_EQ(sx.topLevels(), QStringList{QStringLiteral("SxMainWindow")});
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
