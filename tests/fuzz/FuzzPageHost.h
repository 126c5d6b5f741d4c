#pragma once

// The host the page fuzz targets run the add-in on: its services without windows of its own, a
// skin whose theme an input may change, nothing a page asks to open reaching the system, and
// sx's JS core installed.

#include "js/SxJsCore.h"

#include "host/base/HostApplication.h"
#include "host/base/HostRegistry.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostUsageEvents.h"
#include "host/browser/HostUrlCheck.h"
#include "host/ui/HostSkin.h"

#include <QTemporaryDir>

namespace fuzzsupport {

class SkinApplication final : public HostApplication
{
public:
    HostSkin* skin() override { return &skinObject; }
    HostSkin skinObject;
};

class ClosedUrlCheck final : public HostUrlCheck
{
public:
    bool mayOpen(const QUrl&) const override { return false; }
};

class DroppedUsageEvents final : public HostUsageEvents
{
public:
    void postGeneralEvent(const QString&, const QHash<QString, QString>&, int, int, int,
                          bool) override
    {}
};

// Made once, it lives as long as the process.
struct PageHost
{
    PageHost();

    HostRuntime runtime;
    SkinApplication application;
    ClosedUrlCheck urlCheck;
    DroppedUsageEvents usageEvents;
    QTemporaryDir settingsFolder;
    HostRegistry registry;
    SxJsCore core;
};

} // namespace fuzzsupport
