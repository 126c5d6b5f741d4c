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

private:
    SxJsCore* m_core;
};
