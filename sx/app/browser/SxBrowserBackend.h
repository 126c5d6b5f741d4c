#pragma once

#include "SxBrowserView.h"

#include "host/browser/HostBrowserBackend.h"

#include <QList>
#include <QPointer>
#include <QSize>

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
    // over it (a dialog); made once the window has shown and no view of it is loading its first
    // page, and again after each handed-over view's page has loaded. Off: none is made.
    void keepSpareFor(QWidget* window);
    // Off also drops the spares there are.
    void setSparesEnabled(bool enabled);

    SxBrowserView::LoadObserver loadObserver;
    // Given to every view made after it is set.
    SxHangWatchdog::Timing watchdogTiming;

private:
    // A new spare's making (about 3 ms of the GUI thread) waits this long after the page that
    // took the last one has loaded, so that page's first frames and input come first.
    static constexpr int kRefillDelayMs = 250;
    // Spares whose renderer ended are replaced this many times in a row, no more: renderers
    // that keep dying must not be restarted four times a second. A view's load makes one again.
    static constexpr int kSpareReplacements = 3;

    SxSpareView* readySpareFor(QWidget* container);
    void dropSpares();
    void makeSpareAfter(QWidget* window, int delayMs);
    bool hasSpareOrLoadingView(QWidget* window);
    static QWidget* outermostWindow(QWidget* widget);
    void rememberPaneSize(QWidget* view);
    void refillAfterLoad(SxBrowserView* view, QWidget* window);
    void replaceEndedSpare(QWidget* window, SxSpareView* spare);

    SxJsCore* m_core;
    QList<QPointer<SxSpareView>> m_spares;
    // The widgets of views whose first page has not finished loading.
    QList<QPointer<QWidget>> m_loading;
    // What a spare is made at: about a pane's size until a pane has loaded.
    QSize m_paneSize{320, 640};
    bool m_sparesEnabled = true;
    // Spares replaced since a spare was last handed over.
    int m_spareReplacements = 0;
};
