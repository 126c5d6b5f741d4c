/*
 * Stands in for the host's app manager and runner: runs are recorded and always succeed, and
 * lookups are counted.
 */
#include "FakeAppManager.h"

namespace fakehost {

bool FakeAppRunner::run(const QString& appId, const QSharedPointer<HostAppContext>& context,
                        const QVariant& extra, int flags)
{
    runs.push_back({appId, context, extra, flags});
    return true;
}

bool FakeAppManager::hasApp(const QString& appId) const
{
    ++lookups;
    return apps.contains(appId);
}

} // namespace fakehost
