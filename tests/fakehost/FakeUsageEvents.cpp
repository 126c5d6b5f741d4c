/*
 * Keeps posted events in order of arrival, so a test can read back one parameter across all events
 * of a name.
 */
#include "FakeUsageEvents.h"

namespace fakehost {

void FakeUsageEvents::postGeneralEvent(const QString& name,
                                       const QHash<QString, QString>& parameters, int counter1,
                                       int counter2, int samplingClass, bool flag)
{
    events.push_back({name, parameters, counter1, counter2, samplingClass, flag});
}

QStringList FakeUsageEvents::values(const QString& name, const QString& key) const
{
    QStringList list;
    for (const PostedEvent& event : events) {
        // An event lacking the key adds a null string, so positions still match the events.
        if (event.name == name)
            list << event.parameters.value(key);
    }
    return list;
}

} // namespace fakehost
