#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class HostWebLoadHandler;
struct HostBrowsersGroup;

// One browser view made by the installed browser backend. The view reports every notification
// to its handler together with its id; ids are given by the backend and increase with every view
// it creates, so a view that replaces another never shares its id.
class SXSDK_EXPORT HostBrowserView : public QObject
{
    Q_OBJECT

public:
    HostBrowserView(int id, HostWebLoadHandler* handler, QObject* parent = nullptr);
    ~HostBrowserView() override;

    int id() const { return m_id; }
    HostWebLoadHandler* handler() const { return m_handler; }
    // A view its widget has let go reports nothing more.
    void detachHandler() { m_handler = nullptr; }

    // The widget that shows the page; the view keeps it as a child of the container it was
    // made for. Null once the container has destroyed it.
    virtual QWidget* widget() const = 0;
    virtual void load(const QString& url) = 0;
    virtual QString url() const = 0;

protected:
    // Each report may destroy this view (the handler's listeners run inside it): callers touch
    // nothing of the view afterwards.
    void reportLoadFinished();
    void reportLoadError(qint64 errorCode, int errorKind, const QString& description,
                         const QString& failedUrl);
    void reportRenderProcessTerminated();
    void reportBrowserClosed();
    void reportBrowserCreated();
    void reportTitleChanged(const QString& title);
    bool reportPopupRequested(const QString& url);

private:
    const int m_id;
    HostWebLoadHandler* m_handler;
};

// What a host's browser backend is asked for when a widget needs a view.
struct SXSDK_EXPORT HostBrowserViewRequest
{
    QWidget* container = nullptr;          // the view's widget becomes its child
    HostWebLoadHandler* handler = nullptr; // receives the view's notifications
    HostBrowsersGroup* group = nullptr;    // the extensions the view's pages see; may be null
    int groupIndex = -1;                   // the view's place in the group; -1: the next free
    int flags = 0;                         // passed through from the widget unchanged
};

// Makes browser views; a host installs one (a Chromium view, or a scripted view in tests).
class SXSDK_EXPORT HostBrowserBackend
{
    SX_HOST_SERVICE(HostBrowserBackend)

public:
    virtual ~HostBrowserBackend();

    // A new view with the next id; the caller takes it over (as a QObject child of the container).
    // Null when the backend cannot make one.
    virtual HostBrowserView* createView(const HostBrowserViewRequest& request) = 0;

protected:
    // The next browser id of this backend: 1, 2, 3, ...
    int allocateViewId() { return ++m_lastViewId; }

private:
    int m_lastViewId = 0;
};
