#pragma once

#include "host/base/HostServiceScope.h"
#include "host/base/HostUsageEvents.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace fakehost {

struct PostedEvent
{
    QString name;
    QHash<QString, QString> parameters;
    int counter1 = -1;
    int counter2 = -1;
    int samplingClass = -1;
    bool flag = false;
};

// The host's usage-event service: installed while it lives, it records every event posted.
class FakeUsageEvents final : public HostUsageEvents
{
public:
    FakeUsageEvents() = default;
    FakeUsageEvents(const FakeUsageEvents&) = delete;
    FakeUsageEvents& operator=(const FakeUsageEvents&) = delete;

    void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                          int counter1, int counter2, int samplingClass, bool flag) override;

    // The value of `key` in each event named `name`, in order.
    QStringList values(const QString& name, const QString& key) const;

    std::vector<PostedEvent> events;

private:
    HostServiceScope<HostUsageEvents> m_scope{this};
};

} // namespace fakehost
