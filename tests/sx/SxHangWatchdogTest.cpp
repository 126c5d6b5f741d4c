// sx's hang watchdog on a scripted page, with the clock given by the test.

#include "browser/SxHangWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScriptedPage final : public SxHangWatchdog::Page
{
public:
    qint64 pid = 100;
    bool hostWaits = false;
    quint64 calls = 0;
    std::vector<std::function<void()>> probes; // each probe's answer, in the order sent
    std::vector<qint64> ended;

    qint64 rendererPid() const override { return pid; }
    bool waitsForHost() const override { return hostWaits; }
    quint64 hostCalls() const override { return calls; }
    void probe(std::function<void()> answered) override { probes.push_back(std::move(answered)); }
    void endRenderer(qint64 ended_) override { ended.push_back(ended_); }

    void answerLast() { probes.back()(); }
};

constexpr int kLimit = 1000;

class HangWatchdog : public testing::Test
{
protected:
    ScriptedPage page;
    SxHangWatchdog watchdog{7, page, SxHangWatchdog::Timing{true, kLimit}};
};

} // namespace

TEST_F(HangWatchdog, APageThatAnswersEveryProbeKeepsItsRenderer)
{
    for (qint64 now = 0; now <= 10 * kLimit; now += 250) {
        watchdog.check(now);
        ASSERT_FALSE(page.probes.empty());
        page.answerLast();
    }
    EXPECT_EQ(page.probes.size(), 41u) << "one probe a look once the last was answered";
    EXPECT_TRUE(page.ended.empty());
}

TEST_F(HangWatchdog, AProbeUnansweredForTheLimitEndsTheRendererOnce)
{
    watchdog.check(0);
    watchdog.check(kLimit - 1);
    EXPECT_TRUE(page.ended.empty());
    EXPECT_EQ(page.probes.size(), 1u) << "no second probe while one is in flight";
    watchdog.check(kLimit);
    ASSERT_EQ(page.ended, std::vector<qint64>{100});
    // Until its end is seen, the ended renderer is neither probed nor ended again.
    for (qint64 now = kLimit; now <= 5 * kLimit; now += 250)
        watchdog.check(now);
    EXPECT_EQ(page.ended.size(), 1u);
    EXPECT_EQ(page.probes.size(), 1u);
}

TEST_F(HangWatchdog, TheNextRendererIsWatchedAfreshAfterAnEnd)
{
    watchdog.check(0);
    watchdog.check(kLimit);
    page.pid = 0; // the crash was seen; a reload starts a new renderer
    watchdog.check(kLimit + 250);
    EXPECT_EQ(page.probes.size(), 1u) << "no probe without a renderer";
    page.pid = 200;
    watchdog.check(kLimit + 500);
    ASSERT_EQ(page.probes.size(), 2u);
    watchdog.check(2 * kLimit + 500);
    EXPECT_EQ(page.ended, (std::vector<qint64>{100, 200}));
}

TEST_F(HangWatchdog, NoEndWhileTheRendererWaitsForTheHost)
{
    watchdog.check(0);
    page.hostWaits = true; // the page's own alert is up
    ++page.calls;
    for (qint64 now = 250; now <= 10 * kLimit; now += 250)
        watchdog.check(now);
    EXPECT_TRUE(page.ended.empty());
    page.hostWaits = false;
    // The probe waits in the renderer's queue; its time starts again when the dialog is gone.
    watchdog.check(11 * kLimit - 1);
    EXPECT_TRUE(page.ended.empty());
    watchdog.check(11 * kLimit);
    EXPECT_EQ(page.ended.size(), 1u);
    EXPECT_EQ(page.probes.size(), 1u);
}

TEST_F(HangWatchdog, ARendererThatKeepsCallingTheHostIsBusyNotHung)
{
    watchdog.check(0);
    // A script that calls the extension in a long loop: no probe runs, yet calls keep coming.
    for (qint64 now = 250; now <= 10 * kLimit; now += 250) {
        page.calls += 1000;
        watchdog.check(now);
    }
    EXPECT_TRUE(page.ended.empty());
    EXPECT_EQ(page.probes.size(), 1u) << "no probes pile up in the busy renderer";
    // The calls stop and the probe is still not answered: hung since the last call.
    watchdog.check(11 * kLimit - 1);
    EXPECT_TRUE(page.ended.empty());
    watchdog.check(11 * kLimit);
    EXPECT_EQ(page.ended.size(), 1u);
}

// Why the probe in flight is given up, and what must not save a hung page afterwards.
struct ForgottenProbe
{
    const char* name;
    bool answerTheForgottenProbe; // a late answer to the earlier probe
    qint64 newPid;                // 0: the same renderer
    bool forget;                  // the view forgot the probe (navigation)
};

class HangWatchdogForgets : public testing::TestWithParam<ForgottenProbe>
{};

TEST_P(HangWatchdogForgets, AndTimesTheNextProbeFromItsOwnStart)
{
    const ForgottenProbe& c = GetParam();
    ScriptedPage page;
    SxHangWatchdog watchdog(7, page, SxHangWatchdog::Timing{true, kLimit});
    watchdog.check(0);
    if (c.newPid)
        page.pid = c.newPid;
    if (c.forget)
        watchdog.forgetProbe();
    watchdog.check(kLimit - 100);
    ASSERT_EQ(page.probes.size(), 2u);
    if (c.answerTheForgottenProbe)
        page.probes.front()();
    watchdog.check(kLimit);
    EXPECT_TRUE(page.ended.empty()) << "the second probe waited 100 ms only";
    watchdog.check(2 * kLimit - 100);
    EXPECT_EQ(page.ended, std::vector<qint64>{page.pid});
}

INSTANTIATE_TEST_SUITE_P(
    SxHangWatchdog, HangWatchdogForgets,
    testing::Values(ForgottenProbe{"Navigation", false, 0, true},
                    ForgottenProbe{"NavigationThenALateAnswer", true, 0, true},
                    ForgottenProbe{"NewRenderer", false, 300, false},
                    ForgottenProbe{"NewRendererThenALateAnswer", true, 300, false}),
    [](const testing::TestParamInfo<ForgottenProbe>& row) { return std::string(row.param.name); });

TEST(HangWatchdogTiming, AProbeIsSentAtLeastFourTimesALimit)
{
    struct Row
    {
        int limitMs;
        int intervalMs;
    };
    for (const Row& row :
         {Row{5000, SxHangWatchdog::kProbeIntervalMs}, Row{1000, 250}, Row{2, 1}, Row{0, 1}})
        EXPECT_EQ((SxHangWatchdog::Timing{true, row.limitMs}.intervalMs()), row.intervalMs)
            << row.limitMs;
}
