#pragma once

#include <QString>

namespace tessel {

// The office suite's product version, distribution channel and device key, as the host reports
// them; "" for what it does not report. Version and channel are fixed when the record is made,
// the device key is asked for until the host gives one.
class KClientInfo
{
public:
    // The process-wide record, made on first use.
    static KClientInfo* instance();

    KClientInfo();

    QString version() const { return m_version; }
    QString channel() const { return m_channel; }
    QString deviceKey();

private:
    QString m_version;
    QString m_channel;
    QString m_deviceKey;
};

} // namespace tessel
