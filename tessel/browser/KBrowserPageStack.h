#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedLayout;
class QTimer;

namespace tessel {

class KBrowserErrorWidget;
class KBrowserLoadingWidget;
class KJSApiBrowserWidget;

// A stack of the loading page, the page's browser and the failure page, shared by the task pane
// and the web dialog. The browser's notifications pick the page in front; the first
// render-process crash of the stack's life is answered by one reload 300 ms later, every other
// failure by the failure page with its reload link. Failures are posted as usage events under
// the owner's event name. What a closed browser means is the owner's: the stack only relays it.
class KBrowserPageStack : public QWidget
{
    Q_OBJECT

public:
    // The delay of a reload after a crash or a retry.
    static constexpr int reloadDelayMs = 300;

    // `loadErrorEvent` names the usage event of a failure; the status pages get the theme class
    // names `loadingThemeClass` and `errorThemeClass`.
    KBrowserPageStack(const char* loadErrorEvent, const QString& loadingThemeClass,
                      const QString& errorThemeClass, QWidget* parent = nullptr);
    ~KBrowserPageStack() override;

    QString url() const { return m_url; }
    // False until the first setUrl, also when that URL is empty.
    bool hasUrl() const { return m_urlGiven; }
    // Loads `url` afresh, clearing the failure state; the crash count stays. A URL with nothing
    // to load (empty or blank) ends on the failure page at once, as a failed load does.
    void setUrl(const QString& url);
    // Tears the browser down and shows the failure page, as after a load error.
    void failOnBrowserClose();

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

signals:
    // The current browser closed; a browser torn down after a crash reports nothing.
    void browserClose();

public slots:
    void onLoadFinish();
    void onLoadError();
    void onRenderProcessTerminated();
    void onRetry();
    void onDelayLoadBrowserWidget();

private:
    void load();
    bool hasNothingToLoad() const;
    void failWithNothingToLoad();
    void ensureBrowserWidget();
    void showLoadingWidget();
    void stopLoadingWidget();
    void showErrorWidget();
    void showBrowserWidget();
    void destroyBrowserWidget();
    void reload();
    void postLoadError(const char* kind) const;

    const QByteArray m_loadErrorEvent;
    const QString m_loadingThemeClass;
    const QString m_errorThemeClass;
    QPointer<QStackedLayout> m_stack;
    QPointer<KJSApiBrowserWidget> m_browserWidget;
    QPointer<KBrowserLoadingWidget> m_loadingWidget;
    QPointer<KBrowserErrorWidget> m_errorWidget;
    QPointer<QTimer> m_reloadTimer;
    QString m_url;
    bool m_urlGiven = false;
    bool m_loadFailed = false;
    bool m_crashErrorShown = false;
    int m_renderCrashCount = 0;
    bool m_renderTerminated = false;
};

} // namespace tessel
