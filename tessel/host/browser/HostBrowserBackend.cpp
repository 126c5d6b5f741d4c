/*
 * Forwards what a browser view reports to its handler, adding the view's id, and holds the pointer
 * to the installed backend. The handler is a plain pointer that the view does not own, so it must
 * outlive the view or be detached first. Once it is detached, the reports do nothing.
 */
#include "host/browser/HostBrowserBackend.h"

#include "host/browser/HostWebLoadHandler.h"

SX_DEFINE_HOST_SERVICE(HostBrowserBackend)

HostWebLoadHandler::~HostWebLoadHandler() = default;

HostBrowserBackend::~HostBrowserBackend() = default;

HostBrowserView::HostBrowserView(int id, HostWebLoadHandler* handler, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_handler(handler)
{}

HostBrowserView::~HostBrowserView() = default;

void HostBrowserView::reportLoadFinished()
{
    if (m_handler)
        m_handler->onLoadFinished(m_id);
}

void HostBrowserView::reportLoadError(qint64 errorCode, int errorKind, const QString& description,
                                      const QString& failedUrl)
{
    if (m_handler)
        m_handler->onLoadError(m_id, errorCode, errorKind, description, failedUrl);
}

void HostBrowserView::reportRenderProcessTerminated()
{
    if (m_handler)
        m_handler->onRenderProcessTerminated(m_id);
}

void HostBrowserView::reportBrowserClosed()
{
    if (m_handler)
        m_handler->onBrowserClosed(m_id);
}

void HostBrowserView::reportBrowserCreated()
{
    if (m_handler)
        m_handler->onBrowserCreated(m_id);
}

void HostBrowserView::reportTitleChanged(const QString& title)
{
    if (m_handler)
        m_handler->onTitleChanged(m_id, title);
}

bool HostBrowserView::reportPopupRequested(const QString& url)
{
    // Without a handler the answer is false, the same as a handler's refusal, so a detached view
    // opens no popups.
    return m_handler && m_handler->onPopupRequested(m_id, url);
}
