#pragma once

#include "host/base/HostAppContext.h"
#include "host/base/HostAppManager.h"
#include "host/base/HostAppRunner.h"
#include "host/base/HostServiceScope.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <vector>

namespace fakehost {

struct AppRun
{
    QString appId;
    QSharedPointer<HostAppContext> context;
    QVariant extra;
    int flags;
};

// Records every run it is asked for and accepts it.
class FakeAppRunner final : public HostAppRunner
{
public:
    bool run(const QString& appId, const QSharedPointer<HostAppContext>& context,
             const QVariant& extra, int flags) override;
    std::vector<AppRun> runs;
};

// The host's app manager: knows the apps a test names. Installed while it lives.
class FakeAppManager final : public HostAppManager
{
public:
    FakeAppManager() = default;
    FakeAppManager(const FakeAppManager&) = delete;
    FakeAppManager& operator=(const FakeAppManager&) = delete;

    bool hasApp(const QString& appId) const override;
    HostAppRunner* appRunner() override { return runnerObject; }
    QSet<QString> apps;
    HostAppRunner* runnerObject = nullptr;
    mutable int lookups = 0;

private:
    HostServiceScope<HostAppManager> m_scope{this};
};

} // namespace fakehost
