#include "SxBrowserBackend.h"

#include "SxBrowserView.h"

SxBrowserBackend::SxBrowserBackend(SxJsCore* core)
    : m_core(core)
{}

HostBrowserView* SxBrowserBackend::createView(const HostBrowserViewRequest& request)
{
    if (!request.container)
        return nullptr;
    return new SxBrowserView(allocateViewId(), request, m_core, loadObserver, watchdogTiming);
}
