#pragma once

#include "host/browser/HostBrowserBackend.h"

#include "SxHangWatchdog.h"

#include "js/SxWebPage.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSxBrowser)

class QWebEngineView;
class SxJsCore;
class SxSpareView;
class SxWindowHold;
class SxWebPage;

// A Chromium view for the SDK's browser widget: reports load finished, load errors, the end of
// the render process, window.close() and title changes to the widget's handler. Its watchdog
// ends a render process that stopped answering, which the view then reports as ended.
class SxBrowserView final : public HostBrowserView, private SxHangWatchdog::Page
{
    Q_OBJECT

public:
    // Told of every load's end before the widget is (the host's screenshot waits for it).
    using LoadObserver = std::function<void(QWebEngineView* view, bool ok)>;

    SxBrowserView(int id, const HostBrowserViewRequest& request, SxJsCore* core,
                  LoadObserver observer, SxHangWatchdog::Timing watchdogTiming,
                  SxSpareView* spare = nullptr);
    ~SxBrowserView() override;

    QWidget* widget() const override;
    void load(const QString& url) override;
    QString url() const override;

    QWebEngineView* webView() const { return m_view; }
    SxWebPage* page() const { return m_page; }

private:
    // How a load of the main frame ended. A navigation that brings no document (an answer
    // without content such as 204, a download, a stop) leaves the page that was shown working.
    enum class LoadEnd
    {
        Loaded,
        Failed,
        NoDocument,
    };
    // What the history says has committed; a navigation that brought no document leaves it so.
    struct CommitStamp
    {
        int count = 0;
        QUrl url;
        QDateTime visited;
        bool operator==(const CommitStamp& other) const
        {
            return count == other.count && url == other.url && visited == other.visited;
        }
    };

    void showNoErrorPages();
    void watchLoadEnds();
    CommitStamp commitStamp() const;
    // A failed or stopped load that committed nothing while a page of this view's own was shown.
    bool keptShownPage() const;
    // `target`: what the load went to (before redirects on Qt 5).
    void onLoadEnded(LoadEnd end, qint64 errorCode, const QUrl& target);
    void releaseWindow();
    void traceLoadSteps();
    void forgetBlankEntry();
    // A text that names no URL fails like a navigation: finished, then the error.
    void reportUnparsableUrl(const QString& text);
    void warnPopupRefused(const QUrl& url);

    qint64 rendererPid() const override;
    bool waitsForHost() const override;
    quint64 hostCalls() const override;
    void probe(std::function<void()> answered) override;
    void endRenderer(qint64 pid) override;

    QPointer<QWebEngineView> m_view;
    QPointer<SxWebPage> m_page;
    LoadObserver m_observer;
    // Counts load requests, so a failure reported late belongs to the latest one only.
    int m_loadSerial = 0;
    // A spare's page has about:blank in its history until its first own load.
    bool m_hasBlankEntry = false;
    // A page of the view's own loaded and no failed load replaced it since.
    bool m_pageShown = false;
    CommitStamp m_stampAtLoadStart;
    std::unique_ptr<SxHangWatchdog> m_watchdog;
    // The main window's painting held back while a pane's first page loads.
    QPointer<SxWindowHold> m_windowHold;
};
