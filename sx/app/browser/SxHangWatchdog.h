#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcSxWatchdog)

// Notices a page whose renderer stopped answering (a script that never returns; Chromium reports
// no hang): probes the page at an interval and ends its render process when a probe stays
// unanswered past the limit. The view then reports the end of its render process as for any
// crash, and the add-in reloads the page or shows its failure page.
class SxHangWatchdog final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kProbeIntervalMs = 500;
    static constexpr int kHangLimitMs = 5000;
    // A probe waits at most a quarter of the limit to be sent, so a hang is ended between the
    // limit and 1.25 times the limit after it began.
    static constexpr int kProbesPerLimit = 4;

    struct Timing
    {
        bool enabled = true;
        int limitMs = kHangLimitMs;
        int intervalMs() const;
    };

    // What the watchdog needs of a page; the browser view gives it its Chromium page.
    class Page
    {
    public:
        virtual ~Page() = default;
        // The page's render process, 0 while it has none.
        virtual qint64 rendererPid() const = 0;
        // The renderer waits for the host (the page's own alert, confirm or prompt is up, or a
        // bridge call runs), so it cannot answer and is not hung.
        virtual bool waitsForHost() const = 0;
        // How many times the renderer turned to the host (dialogs and bridge calls) so far: a
        // renderer that does is busy running script, not hung.
        virtual quint64 hostCalls() const = 0;
        // Runs a script that returns at once; `answered` is called when its result came back.
        virtual void probe(std::function<void()> answered) = 0;
        virtual void endRenderer(qint64 pid) = 0;
    };

    SxHangWatchdog(int viewId, Page& page, Timing timing, QObject* parent = nullptr);

    // Starts probing on the watchdog's own timer and clock.
    void start();
    // Forgets the probe in flight: a navigation or a new render process may never answer it.
    void forgetProbe();
    // One look at the page at `nowMs` of a monotonic clock; the timer calls it with its clock.
    void check(qint64 nowMs);

private:
    void sendProbe(qint64 nowMs, qint64 pid);
    void onAnswer(quint64 probeId);

    const int m_viewId;
    Page& m_page;
    const Timing m_timing;
    QTimer m_timer;
    QElapsedTimer m_clock;
    quint64 m_lastProbeId = 0;
    quint64 m_pendingProbeId = 0; // 0: none in flight
    qint64 m_pendingSince = 0;
    qint64 m_pendingPid = 0;
    quint64 m_hostCallsSeen = 0;
    qint64 m_endedPid = 0; // ended by the watchdog; its end has not been seen yet
};
