#pragma once

#include "SxBrowserView.h"

#include "host/HostBrowserBackend.h"

class SxJsCore;

// Makes Chromium views (Qt WebEngine) whose pages see their group's extensions.
class SxBrowserBackend final : public HostBrowserBackend
{
public:
    explicit SxBrowserBackend(SxJsCore* core);
    HostBrowserView* createView(const HostBrowserViewRequest& request) override;

    SxBrowserView::LoadObserver loadObserver;
    // Given to every view made after it is set.
    SxHangWatchdog::Timing watchdogTiming;

private:
    SxJsCore* m_core;
};
