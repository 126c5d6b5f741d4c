#pragma once

#include "browser/KBrowserPageStack.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;

namespace tessel {

class KBrowserErrorWidget;
class KBrowserLoadingWidget;
class KJSApiBrowserWidget;

// The task pane's content: the page stack of the loading page, the page's browser and the
// failure page. A browser that closes itself leaves the failure page in front.
class KTaskPaneWidget : public QWidget
{
    Q_OBJECT

public:
    // The delay of a reload after a crash or a retry.
    static constexpr int reloadDelayMs = KBrowserPageStack::reloadDelayMs;

    explicit KTaskPaneWidget(QWidget* parent = nullptr);
    ~KTaskPaneWidget() override;

    QString url() const;
    // False until the first setUrl, also when that URL is empty.
    bool hasUrl() const;
    // Loads `url` afresh, clearing the failure state; the crash count stays. A URL with nothing
    // to load ends on the failure page.
    void setUrl(const QString& url);

    bool isLoadFailed() const;
    bool isCrashErrorShown() const;
    int renderCrashCount() const;
    bool isRenderTerminated() const;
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
    QPointer<KBrowserPageStack> m_pages;
};

} // namespace tessel
