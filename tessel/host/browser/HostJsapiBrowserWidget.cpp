/*
 * Shows one current browser view inside a widget and keeps its URL, page title and load state. The
 * URL is stored first; ensureBrowserView then asks the installed backend for a view and loads it.
 * The view's reports come back through the handler methods, which change state only when the id is
 * that of the current view. A view that is replaced or closed is cut off at once and deleted
 * later.
 */
#include "host/browser/HostJsapiBrowserWidget.h"

#include "host/browser/HostBrowserBackend.h"
#include "host/js/HostBrowsersGroup.h"

#include <QResizeEvent>
#include <QShowEvent>

HostJsapiBrowserWidget::HostJsapiBrowserWidget(QWidget* parent)
    : QWidget(parent)
{}

HostJsapiBrowserWidget::~HostJsapiBrowserWidget()
{
    // The view reports to this object: it goes before anything of the widget does.
    delete m_view.data();
    if (m_group)
        m_group->Release();
}

bool HostJsapiBrowserWidget::isCurrentView(int browserId) const
{
    // The QPointer turns null if the view is destroyed elsewhere, and then no id matches.
    return m_view && m_view->id() == browserId;
}

void HostJsapiBrowserWidget::onLoadFinished(int browserId)
{
    if (isCurrentView(browserId))
        m_loadFinished = true;
}

void HostJsapiBrowserWidget::onLoadError(int browserId, qint64, int, const QString&, const QString&)
{
    if (isCurrentView(browserId))
        m_loadFinished = false;
}

void HostJsapiBrowserWidget::onRenderProcessTerminated(int browserId)
{
    if (isCurrentView(browserId))
        m_loadFinished = false;
}

void HostJsapiBrowserWidget::onBrowserClosed(int browserId)
{
    if (isCurrentView(browserId))
        dropBrowserView();
}

void HostJsapiBrowserWidget::onBrowserCreated(int) {}

void HostJsapiBrowserWidget::onTitleChanged(int browserId, const QString& title)
{
    if (isCurrentView(browserId))
        m_pageTitle = title;
}

bool HostJsapiBrowserWidget::onPopupRequested(int, const QString&)
{
    return false;
}

void HostJsapiBrowserWidget::setUrl(const QString& url)
{
    m_url = url;
    if (m_view) {
        // Cleared before the load starts, so that a backend reporting completion from inside
        // load() does not have its result overwritten.
        m_loadFinished = false;
        m_view->load(url);
    }
}

void HostJsapiBrowserWidget::ensureBrowserView(bool recreate, int flags)
{
    if (m_view && !recreate)
        return;
    // The old view goes before the backend is asked, so a failed replacement leaves the widget
    // without a view but with its URL kept.
    dropBrowserView();
    HostBrowserBackend* backend = HostBrowserBackend::instance();
    if (!backend)
        return;
    HostBrowserViewRequest request;
    request.container = this;
    request.handler = this;
    request.group = m_group;
    request.groupIndex = m_groupIndex;
    request.flags = flags;
    // Until this assignment m_view is null, so load and title reports made from inside createView
    // are ignored.
    m_view = backend->createView(request);
    if (!m_view)
        return;
    m_view->setParent(this);
    fitViewWidget();
    if (QWidget* viewWidget = m_view->widget())
        viewWidget->show();
    if (!m_url.isEmpty())
        m_view->load(m_url);
}

void HostJsapiBrowserWidget::setBrowsersGroup(HostBrowsersGroup* group, int index)
{
    // The new reference is taken before the old one is released; setting the same group again
    // could otherwise destroy it in between. An existing view is not told of the change: the group
    // is passed on when the next view is made.
    if (group)
        group->AddRef();
    if (m_group)
        m_group->Release();
    m_group = group;
    m_groupIndex = index;
}

HostBrowserView* HostJsapiBrowserWidget::browserView() const
{
    return m_view.data();
}

int HostJsapiBrowserWidget::browserViewId() const
{
    return m_view ? m_view->id() : -1;
}

void HostJsapiBrowserWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitViewWidget();
}

void HostJsapiBrowserWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Tried again at each show, so a widget whose backend was missing earlier can still get its
    // view.
    if (!m_view && !m_url.isEmpty())
        ensureBrowserView(false, 0);
}

void HostJsapiBrowserWidget::dropBrowserView()
{
    m_loadFinished = false;
    if (!m_view)
        return;
    // The view may be reporting right now: it goes in the next event-loop pass.
    HostBrowserView* view = m_view.data();
    m_view.clear();
    view->detachHandler();
    if (QWidget* viewWidget = view->widget())
        viewWidget->hide();
    view->deleteLater();
}

void HostJsapiBrowserWidget::fitViewWidget()
{
    if (!m_view)
        return;
    if (QWidget* viewWidget = m_view->widget())
        viewWidget->setGeometry(rect());
}
