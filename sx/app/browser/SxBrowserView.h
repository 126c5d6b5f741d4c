#pragma once

#include "host/HostBrowserBackend.h"

#include "js/SxWebPage.h"

#include <QPointer>
#include <QWebEngineView>

#include <functional>

class QWebEngineView;
class SxJsCore;
class SxWebPage;

// A Chromium view for the SDK's browser widget: reports load finished, load errors, the end of
// the render process, window.close() and title changes to the widget's handler.
class SxBrowserView final : public HostBrowserView
{
    Q_OBJECT

public:
    // Told of every load's end before the widget is (the host's screenshot waits for it).
    using LoadObserver = std::function<void(QWebEngineView* view, bool ok)>;

    SxBrowserView(int id, const HostBrowserViewRequest& request, SxJsCore* core,
                  LoadObserver observer);
    ~SxBrowserView() override;

    QWidget* widget() const override;
    void load(const QString& url) override;
    QString url() const override;

    QWebEngineView* webView() const { return m_view; }
    SxWebPage* page() const { return m_page; }

private:
    void onLoadFinished(bool ok);
    // A text that names no URL fails like a navigation: finished, then the error.
    void reportUnparsableUrl(const QString& text);

    QPointer<QWebEngineView> m_view;
    QPointer<SxWebPage> m_page;
    LoadObserver m_observer;
    // Counts load requests, so a failure reported late belongs to the latest one only.
    int m_loadSerial = 0;
};
