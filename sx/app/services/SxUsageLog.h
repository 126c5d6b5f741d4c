#pragma once

#include "host/base/HostUsageEvents.h"

#include <QFile>

// Writes each usage event as one JSON object a line: {"event", "params", "counters",
// "sampling", "flag", "time"}. Without a file the events go nowhere. A file that would grow past
// `maxBytes` moves to FILE.1 (replacing the one before) and a new file begins: a page that posts
// events in a loop, or years of use, keep at most about twice the limit on disk.
class SxUsageLog final : public HostUsageEvents
{
public:
    static constexpr qint64 kDefaultMaxBytes = 8 * 1024 * 1024;

    explicit SxUsageLog(const QString& path, qint64 maxBytes = kDefaultMaxBytes);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                          int counter1, int counter2, int samplingClass, bool flag) override;

private:
    void startNewFile();

    QFile m_file;
    const qint64 m_maxBytes;
};
