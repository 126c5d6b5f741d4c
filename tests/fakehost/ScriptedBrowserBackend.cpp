/*
 * Stands in for a browser: views show a blank page and note the addresses they are told to load,
 * and the test decides when a load finishes, fails or the browser goes away. The backend creates
 * the views and finds them by id to pass such events on. The functions ending in "As" go straight
 * to a view's handler instead, with a browser id the test picks. Views reach the backend through
 * one file-wide pointer, which the latest backend constructed takes over.
 */
#include "ScriptedBrowserBackend.h"

#include "host/browser/HostWebLoadHandler.h"
#include "host/js/HostBrowsersGroup.h"

#include <QPalette>

namespace {
ScriptedBrowserBackend* installedScriptedBackend = nullptr;
}

ScriptedBrowserView::ScriptedBrowserView(int id, const HostBrowserViewRequest& request)
    : HostBrowserView(id, request.handler)
    , m_group(request.group)
    , m_groupIndex(request.groupIndex)
    , m_flags(request.flags)
{
    if (m_group)
        m_group->AddRef();
    // A plain white page stands in for the rendered page.
    auto* page = new QWidget(request.container);
    // The id in the name lets a test find the page widget, such as ScriptedBrowserPage3 for view
    // 3.
    page->setObjectName(QStringLiteral("ScriptedBrowserPage%1").arg(id));
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    // Qt does not paint a plain child widget's own background from its palette unless this is set.
    page->setAutoFillBackground(true);
    m_widget = page;
}

ScriptedBrowserView::~ScriptedBrowserView()
{
    // The page is a child of the request's container, which may outlive the view, so it is deleted
    // here.
    delete m_widget.data();
    if (m_group)
        m_group->Release();
}

void ScriptedBrowserView::load(const QString& url)
{
    m_url = url;
    m_loads << url;
    // Loads still work without a backend; they are then noted in the view alone.
    if (installedScriptedBackend)
        installedScriptedBackend->recordLoad(id(), url);
}

ScriptedBrowserBackend::ScriptedBrowserBackend()
{
    installedScriptedBackend = this;
}

ScriptedBrowserBackend::~ScriptedBrowserBackend()
{
    // An older backend must not clear the pointer once a newer one has taken it over.
    if (installedScriptedBackend == this)
        installedScriptedBackend = nullptr;
}

HostBrowserView* ScriptedBrowserBackend::createView(const HostBrowserViewRequest& request)
{
    // A refusal comes before an id is allocated, so it uses none up.
    if (refuseViews)
        return nullptr;
    auto* view = new ScriptedBrowserView(allocateViewId(), request);
    // The list does not keep views alive: the entry of a deleted view turns null and stays, so
    // lookups and counts skip it.
    m_views.emplace_back(view);
    return view;
}

int ScriptedBrowserBackend::liveViewCount() const
{
    int live = 0;
    for (const QPointer<ScriptedBrowserView>& view : m_views)
        live += view ? 1 : 0;
    return live;
}

ScriptedBrowserView* ScriptedBrowserBackend::view(int id) const
{
    for (const QPointer<ScriptedBrowserView>& view : m_views) {
        if (view && view->id() == id)
            return view.data();
    }
    return nullptr;
}

ScriptedBrowserView* ScriptedBrowserBackend::lastView() const
{
    // Searches from the newest: with views 1, 2 and 3 created and 3 deleted, view 2 is the answer.
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

bool ScriptedBrowserBackend::finishLoad(int id)
{
    ScriptedBrowserView* target = view(id);
    if (target)
        target->finishLoad();
    // False means that no live view has this id, and nothing was reported.
    return target != nullptr;
}

bool ScriptedBrowserBackend::failLoad(int id, qint64 errorCode)
{
    ScriptedBrowserView* target = view(id);
    if (target)
        target->failLoad(errorCode);
    return target != nullptr;
}

bool ScriptedBrowserBackend::terminateRenderProcess(int id)
{
    ScriptedBrowserView* target = view(id);
    if (target)
        target->terminateRenderProcess();
    return target != nullptr;
}

bool ScriptedBrowserBackend::closeBrowser(int id)
{
    ScriptedBrowserView* target = view(id);
    if (target)
        target->closeBrowser();
    return target != nullptr;
}

void ScriptedBrowserBackend::reportLoadFinishedAs(ScriptedBrowserView* view, int browserId)
{
    // The id is passed on unchecked, so it can differ from the view's own and show how the handler
    // treats a foreign one.
    if (view && view->handler())
        view->handler()->onLoadFinished(browserId);
}

void ScriptedBrowserBackend::reportLoadErrorAs(ScriptedBrowserView* view, int browserId)
{
    if (view && view->handler())
        view->handler()->onLoadError(browserId, -105, 0,
                                     QStringLiteral("net::ERR_NAME_NOT_RESOLVED"), view->url());
}

void ScriptedBrowserBackend::reportRenderProcessTerminatedAs(ScriptedBrowserView* view,
                                                             int browserId)
{
    if (view && view->handler())
        view->handler()->onRenderProcessTerminated(browserId);
}

void ScriptedBrowserBackend::reportBrowserClosedAs(ScriptedBrowserView* view, int browserId)
{
    if (view && view->handler())
        view->handler()->onBrowserClosed(browserId);
}
