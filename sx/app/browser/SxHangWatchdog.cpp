#include "SxHangWatchdog.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcSxWatchdog, "sx.watchdog", QtInfoMsg)

int SxHangWatchdog::Timing::intervalMs() const
{
    return std::max(1, std::min(kProbeIntervalMs, limitMs / kProbesPerLimit));
}

SxHangWatchdog::SxHangWatchdog(int viewId, Page& page, Timing timing, QObject* parent)
    : QObject(parent)
    , m_viewId(viewId)
    , m_page(page)
    , m_timing(timing)
{
    m_timer.setInterval(m_timing.intervalMs());
    connect(&m_timer, &QTimer::timeout, this, [this] { check(m_clock.elapsed()); });
}

void SxHangWatchdog::start()
{
    if (!m_timing.enabled)
        return;
    m_clock.start();
    m_timer.start();
}

void SxHangWatchdog::forgetProbe()
{
    m_pendingProbeId = 0;
}

void SxHangWatchdog::check(qint64 nowMs)
{
    const qint64 pid = m_page.rendererPid();
    if (pid <= 0 || pid == m_endedPid) {
        forgetProbe();
        return;
    }
    m_endedPid = 0;
    if (m_pendingProbeId == 0 || m_pendingPid != pid) {
        sendProbe(nowMs, pid);
        return;
    }
    // A renderer blocked on the host, or one that reached it since the last look, is alive: the
    // probe waits in its queue and its time starts again.
    const quint64 hostCalls = m_page.hostCalls();
    if (m_page.waitsForHost() || hostCalls != m_hostCallsSeen) {
        m_pendingSince = nowMs;
        m_hostCallsSeen = hostCalls;
        return;
    }
    const qint64 waited = nowMs - m_pendingSince;
    if (waited < m_timing.limitMs)
        return;
    qCInfo(lcSxWatchdog).nospace()
        << "view " << m_viewId << " hung: no answer to probe " << m_pendingProbeId << " in "
        << waited << " ms; ending render process " << pid;
    forgetProbe();
    m_endedPid = pid;
    m_page.endRenderer(pid);
}

void SxHangWatchdog::sendProbe(qint64 nowMs, qint64 pid)
{
    m_pendingProbeId = ++m_lastProbeId;
    m_pendingSince = nowMs;
    m_pendingPid = pid;
    m_hostCallsSeen = m_page.hostCalls();
    // An answer may come after the page went (Chromium answers a dead renderer's probes then).
    QPointer<SxHangWatchdog> self(this);
    const quint64 id = m_pendingProbeId;
    m_page.probe([self, id] {
        if (self)
            self->onAnswer(id);
    });
}

void SxHangWatchdog::onAnswer(quint64 probeId)
{
    // An earlier probe's late answer says nothing about the one in flight.
    if (probeId == m_pendingProbeId)
        m_pendingProbeId = 0;
}
