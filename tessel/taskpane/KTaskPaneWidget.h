#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedLayout;
class QTimer;

namespace tessel {

class KBrowserErrorWidget;
class KBrowserLoadingWidget;
class KJSApiBrowserWidget;

// The task pane's content: a stack of the loading page, the page's browser and the failure page.
// The browser's notifications pick the page in front; the first render-process crash of the
// pane's life is answered by one reload 300 ms later, every other failure by the failure page
// with its reload link.
class KTaskPaneWidget : public QWidget
{
    Q_OBJECT

public:
    // The delay of a reload after a crash or a retry.
    static constexpr int reloadDelayMs = 300;

    explicit KTaskPaneWidget(QWidget* parent = nullptr);
    ~KTaskPaneWidget() override;

    QString url() const { return m_url; }
    // Loads `url` afresh, clearing the failure state; the crash count stays.
    void setUrl(const QString& url);

    bool isLoadFailed() const { return m_loadFailed; }
    bool isCrashErrorShown() const { return m_crashErrorShown; }
    int renderCrashCount() const { return m_renderCrashCount; }
    bool isRenderTerminated() const { return m_renderTerminated; }
    KJSApiBrowserWidget* browserWidget() const;
    KBrowserLoadingWidget* loadingWidget() const;
    KBrowserErrorWidget* errorWidget() const;
    // The page in front, or null before the first page exists.
    QWidget* currentPage() const;
    // The pending delayed load; inactive when none is pending.
    QTimer* reloadTimer() const;

private slots:
    void onLoadFinish();
    void onLoadError();
    void onRenderProcessTerminated();
    void onRetry();
    void onDelayLoadBrowserWidget();
    void onBrowserClose();

private:
    void load();
    void ensureBrowserWidget();
    void showLoadingWidget();
    void stopLoadingWidget();
    void showErrorWidget();
    void showBrowserWidget();
    void destroyBrowserWidget();
    void reload();

    QPointer<QStackedLayout> m_stack;
    QPointer<KJSApiBrowserWidget> m_browserWidget;
    QPointer<KBrowserLoadingWidget> m_loadingWidget;
    QPointer<KBrowserErrorWidget> m_errorWidget;
    QPointer<QTimer> m_reloadTimer;
    QString m_url;
    bool m_loadFailed = false;
    bool m_crashErrorShown = false;
    int m_renderCrashCount = 0;
    bool m_renderTerminated = false;
};

} // namespace tessel
