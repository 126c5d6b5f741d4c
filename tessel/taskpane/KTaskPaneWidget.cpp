/*
 * Fills the pane with a single page stack and passes the calls and slots on to it, so the loading,
 * crash and retry state lives in the stack and not here. The stack's browserClose() signal comes
 * back to this widget, which turns it into a load failure unless the renderer has died. The stack
 * is held by a guarded pointer, and each access tests it first.
 */
#include "KTaskPaneWidget.h"

#include <QVBoxLayout>

namespace tessel {

KTaskPaneWidget::KTaskPaneWidget(QWidget* parent)
    : QWidget(parent)
    , m_pages(new KBrowserPageStack("vas_taskpane_loaderro",
                                    QStringLiteral("TaskPaneLoadingWidget"),
                                    QStringLiteral("TaskPaneErrorWidget"), this))
{
    // Zero margins and spacing let the pages reach the pane's edges.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages);
    // The names in this connection are matched at run time: renaming the slot still compiles, but
    // the connection then fails with a warning.
    connect(m_pages, SIGNAL(browserClose()), this, SLOT(onBrowserClose()));
}

KTaskPaneWidget::~KTaskPaneWidget()
{
    // The pages go after this body; what they report while they go must not reach here.
    if (m_pages)
        disconnect(m_pages, nullptr, this, nullptr);
}

QString KTaskPaneWidget::url() const
{
    // Without a stack the getters answer neutral values: an empty string, false, 0 or null.
    return m_pages ? m_pages->url() : QString();
}

bool KTaskPaneWidget::hasUrl() const
{
    return m_pages && m_pages->hasUrl();
}

void KTaskPaneWidget::setUrl(const QString& url)
{
    if (m_pages)
        m_pages->setUrl(url);
}

bool KTaskPaneWidget::isLoadFailed() const
{
    return m_pages && m_pages->isLoadFailed();
}

bool KTaskPaneWidget::isCrashErrorShown() const
{
    return m_pages && m_pages->isCrashErrorShown();
}

int KTaskPaneWidget::renderCrashCount() const
{
    return m_pages ? m_pages->renderCrashCount() : 0;
}

bool KTaskPaneWidget::isRenderTerminated() const
{
    return m_pages && m_pages->isRenderTerminated();
}

KJSApiBrowserWidget* KTaskPaneWidget::browserWidget() const
{
    return m_pages ? m_pages->browserWidget() : nullptr;
}

KBrowserLoadingWidget* KTaskPaneWidget::loadingWidget() const
{
    return m_pages ? m_pages->loadingWidget() : nullptr;
}

KBrowserErrorWidget* KTaskPaneWidget::errorWidget() const
{
    return m_pages ? m_pages->errorWidget() : nullptr;
}

QWidget* KTaskPaneWidget::currentPage() const
{
    return m_pages ? m_pages->currentPage() : nullptr;
}

QTimer* KTaskPaneWidget::reloadTimer() const
{
    return m_pages ? m_pages->reloadTimer() : nullptr;
}

void KTaskPaneWidget::onLoadFinish()
{
    if (m_pages)
        m_pages->onLoadFinish();
}

void KTaskPaneWidget::onLoadError()
{
    if (m_pages)
        m_pages->onLoadError();
}

void KTaskPaneWidget::onRenderProcessTerminated()
{
    if (m_pages)
        m_pages->onRenderProcessTerminated();
}

void KTaskPaneWidget::onRetry()
{
    if (m_pages)
        m_pages->onRetry();
}

void KTaskPaneWidget::onDelayLoadBrowserWidget()
{
    if (m_pages)
        m_pages->onDelayLoadBrowserWidget();
}

void KTaskPaneWidget::onBrowserClose()
{
    // A browser torn down after a crash is already replaced by the reload.
    if (!m_pages || m_pages->isRenderTerminated())
        return;
    // Reached with a live renderer, so the page closed itself; the pane has to stay, and shows the
    // failure in its place.
    m_pages->failOnBrowserClose();
}

} // namespace tessel
