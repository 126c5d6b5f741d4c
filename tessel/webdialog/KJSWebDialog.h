#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QVBoxLayout;

namespace tessel {

class KBrowserErrorWidget;
class KBrowserLoadingWidget;
class KBrowserPageStack;
class KJSApiBrowserWidget;
class KJSTitleBar;

// The frameless window of a web dialog: a shadow, a rounded background with a thin border, the
// title bar, and a page area that shows the loading page, the page itself or the failure page.
// Everything is built at the first show. The page area is a page stack; the window closes itself
// when the page closes its browser.
class KJSWebDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Page
    {
        None,
        Loading,
        Browser,
        Error
    };

    KJSWebDialog(QWidget* parent, const QString& url, const QString& title, int width, int height,
                 bool modal);
    // Announces aboutToClose() before anything of the window goes.
    ~KJSWebDialog() override;

    void setDrawBorder(bool draw) { m_drawBorder = draw; }
    bool drawBorder() const { return m_drawBorder; }

    QString url() const { return m_url; }
    QString title() const { return m_title; }
    bool isInitialized() const { return m_initialized; }
    bool isLoadFailed() const;
    bool isRenderTerminated() const;
    bool isCrashErrorShown() const;
    int renderCrashCount() const;
    bool isReloadPending() const;

    Page currentPage() const;
    KJSTitleBar* titleBar() const;
    KJSApiBrowserWidget* browserWidget() const;
    KBrowserLoadingWidget* loadingWidget() const;
    KBrowserErrorWidget* errorWidget() const;

signals:
    void aboutToClose();

public slots:
    virtual void onClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onRenderProcessTerminated();
    void onRetry();
    void onLoadFinish();
    void onLoadError();
    void onBrowserClose();
    void onDelayLoadBrowserWidget();

private:
    void initUi();
    void updateLayoutMargins();
    void createTitleBar();
    void createContentWidget();

    QString m_url;
    QString m_title;
    int m_dialogWidth;
    int m_dialogHeight;
    bool m_modal;
    bool m_initialized = false;
    bool m_drawBorder = false;

    QPointer<QVBoxLayout> m_mainLayout;
    QPointer<KJSTitleBar> m_titleBar;
    QPointer<KBrowserPageStack> m_pages;
};

} // namespace tessel
