#pragma once

#include "SxBrowserView.h"

#include "host/browser/HostBrowserBackend.h"

#include <QList>
#include <QPointer>

class QWidget;
class SxJsCore;
class SxSpareView;

// Makes Chromium views (Qt WebEngine) whose pages see their group's extensions.
class SxBrowserBackend final : public HostBrowserBackend
{
public:
    explicit SxBrowserBackend(SxJsCore* core);
    ~SxBrowserBackend() override;
    HostBrowserView* createView(const HostBrowserViewRequest& request) override;

    // Keeps a warm view in `window` for the next view made inside it or inside a window that opens
    // over it (a dialog); made once the window has shown, and again after each handed-over view's
    // page has loaded. Off: none is made.
    void keepSpareFor(QWidget* window);
    void setSparesEnabled(bool enabled) { m_sparesEnabled = enabled; }

    SxBrowserView::LoadObserver loadObserver;
    // Given to every view made after it is set.
    SxHangWatchdog::Timing watchdogTiming;

private:
    SxSpareView* readySpareFor(QWidget* container);
    void refillAfterLoad(SxBrowserView* view, QWidget* window);

    SxJsCore* m_core;
    QList<QPointer<SxSpareView>> m_spares;
    bool m_sparesEnabled = true;
};
