#pragma once

#include "host/base/HostUsageEvents.h"

#include <QFile>

// Writes each usage event as one JSON object a line: {"event", "params", "counters",
// "sampling", "flag", "time"}. Without a file the events go nowhere.
class SxUsageLog final : public HostUsageEvents
{
public:
    explicit SxUsageLog(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                          int counter1, int counter2, int samplingClass, bool flag) override;

private:
    QFile m_file;
};
