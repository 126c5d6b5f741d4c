#pragma once

// A browser backend for tests: its views load nothing and report exactly the notifications a
// test commands. While it lives it is the installed backend.

#include "host/base/HostServiceScope.h"
#include "host/browser/HostBrowserBackend.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class ScriptedBrowserView final : public HostBrowserView
{
    Q_OBJECT

public:
    ScriptedBrowserView(int id, const HostBrowserViewRequest& request);
    ~ScriptedBrowserView() override;

    QWidget* widget() const override { return m_widget.data(); }
    void load(const QString& url) override;
    QString url() const override { return m_url; }

    QStringList loads() const { return m_loads; }
    HostBrowsersGroup* group() const { return m_group; }
    int groupIndex() const { return m_groupIndex; }
    int flags() const { return m_flags; }

    // Each command reports with this view's id; the handler's listeners may delete the view.
    void finishLoad() { reportLoadFinished(); }
    void failLoad(qint64 errorCode = -105, int errorKind = 0,
                  const QString& description = QStringLiteral("net::ERR_NAME_NOT_RESOLVED"))
    {
        reportLoadError(errorCode, errorKind, description, m_url);
    }
    void terminateRenderProcess() { reportRenderProcessTerminated(); }
    void closeBrowser() { reportBrowserClosed(); }
    void announceCreated() { reportBrowserCreated(); }
    void changeTitle(const QString& title) { reportTitleChanged(title); }
    bool requestPopup(const QString& url) { return reportPopupRequested(url); }

private:
    QPointer<QWidget> m_widget;
    HostBrowsersGroup* m_group = nullptr;
    int m_groupIndex = -1;
    int m_flags = 0;
    QString m_url;
    QStringList m_loads;
};

class ScriptedBrowserBackend final : public HostBrowserBackend
{
public:
    ScriptedBrowserBackend();
    ~ScriptedBrowserBackend() override;
    ScriptedBrowserBackend(const ScriptedBrowserBackend&) = delete;
    ScriptedBrowserBackend& operator=(const ScriptedBrowserBackend&) = delete;

    HostBrowserView* createView(const HostBrowserViewRequest& request) override;

    // Refuse to make views (createView answers null) while set.
    bool refuseViews = false;

    int createdCount() const { return int(m_views.size()); }
    // Views still alive.
    int liveViewCount() const;
    // The view with `id`, or null when it never existed or is gone.
    ScriptedBrowserView* view(int id) const;
    // The most recently created view that is still alive, or null.
    ScriptedBrowserView* lastView() const;
    // Every load of every view, as (view id, URL), in order.
    const std::vector<std::pair<int, QString>>& loadLog() const { return m_loadLog; }

    // Commands by id: false (and nothing reported) when no live view has the id.
    bool finishLoad(int id);
    bool failLoad(int id, qint64 errorCode = -105);
    bool terminateRenderProcess(int id);
    bool closeBrowser(int id);

    // Reports through `view`'s handler in the name of another browser id, as a host that
    // shares one handler between views would.
    static void reportLoadFinishedAs(ScriptedBrowserView* view, int browserId);
    static void reportLoadErrorAs(ScriptedBrowserView* view, int browserId);
    static void reportRenderProcessTerminatedAs(ScriptedBrowserView* view, int browserId);
    static void reportBrowserClosedAs(ScriptedBrowserView* view, int browserId);

private:
    friend class ScriptedBrowserView;
    void recordLoad(int id, const QString& url) { m_loadLog.emplace_back(id, url); }

    std::vector<QPointer<ScriptedBrowserView>> m_views;
    std::vector<std::pair<int, QString>> m_loadLog;
    HostServiceScope<HostBrowserBackend> m_scope{this};
};
