/*
 * Lets a test see which usage events the code under test posts: each call through the installed
 * service is copied, in order, into a public list that the test reads directly or as names.
 */
#pragma once

#include "host/base/HostUsageEvents.h"

#include <QHash>
#include <QString>

#include <vector>

struct RecordedUsageEvent
{
    QString name;
    QHash<QString, QString> parameters;
};

// The host's usage-event service for one test: installed while it lives, recording every event.
class RecordingUsageEvents final : public HostUsageEvents
{
public:
    RecordingUsageEvents() { HostUsageEvents::install(this); }
    ~RecordingUsageEvents() override
    {
        // A service installed after this one stays in place; only this object's own registration
        // is cleared.
        if (HostUsageEvents::instance() == this)
            HostUsageEvents::install(nullptr);
    }
    RecordingUsageEvents(const RecordingUsageEvents&) = delete;
    RecordingUsageEvents& operator=(const RecordingUsageEvents&) = delete;

    // The three integers and the flag are dropped, so tests can check only name and parameters.
    void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters, int, int,
                          int, bool) override
    {
        events.push_back({name, parameters});
    }

    std::vector<QString> names() const
    {
        std::vector<QString> list;
        for (const RecordedUsageEvent& event : events)
            list.push_back(event.name);
        return list;
    }

    std::vector<RecordedUsageEvent> events;
};
