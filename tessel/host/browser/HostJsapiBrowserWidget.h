#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/browser/HostWebLoadHandler.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class HostBrowserView;
struct HostBrowsersGroup;

// A widget that shows one browser view of the installed browser backend, with JavaScript
// extensions from its browsers group. The view is made on demand (ensureBrowserView, or when the
// widget is shown with a URL set); without a backend the widget stays empty and reports nothing.
class SXSDK_EXPORT HostJsapiBrowserWidget : public QWidget, public HostWebLoadHandler
{
    Q_OBJECT

public:
    explicit HostJsapiBrowserWidget(QWidget* parent = nullptr);
    ~HostJsapiBrowserWidget() override;

    // Notifications of the view. The base keeps the load state and lets the view go when its
    // browser closed.
    void onLoadFinished(int browserId) override;
    void onLoadError(int browserId, qint64 errorCode, int errorKind, const QString& description,
                     const QString& failedUrl) override;
    void onRenderProcessTerminated(int browserId) override;
    void onBrowserClosed(int browserId) override;
    void onBrowserCreated(int browserId) override;
    void onTitleChanged(int browserId, const QString& title) override;
    bool onPopupRequested(int browserId, const QString& url) override;
    bool isWebLoadFinished() const override { return m_loadFinished; }

    // Stores the URL and loads it in the view when one exists; otherwise the view loads it when
    // it is made.
    void setUrl(const QString& url);
    QString url() const { return m_url; }

    // Makes the view when there is none (or, with `recreate`, replaces it); `flags` reach the
    // backend unchanged.
    void ensureBrowserView(bool recreate, int flags);

    // Holds its own reference on the group until another group is set or the widget goes.
    void setBrowsersGroup(HostBrowsersGroup* group, int index);
    HostBrowsersGroup* browsersGroup() const { return m_group; }
    int browsersGroupIndex() const { return m_groupIndex; }

    HostBrowserView* browserView() const;
    // The id of the current view, or -1 without one.
    int browserViewId() const;
    QString pageTitle() const { return m_pageTitle; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void dropBrowserView();
    void fitViewWidget();
    bool isCurrentView(int browserId) const;

    QPointer<HostBrowserView> m_view;
    HostBrowsersGroup* m_group = nullptr;
    int m_groupIndex = -1;
    QString m_url;
    QString m_pageTitle;
    bool m_loadFinished = false;
};
