#include "KTaskPaneWidget.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KJSApiBrowserWidget.h"

#include "core/UsageEvents.h"

#include "host/HostDrawHelper.h"

#include <QStackedLayout>
#include <QTimer>

#include <limits>

namespace tessel {

namespace {
constexpr char loadErrorEvent[] = "vas_taskpane_loaderro";
constexpr char localFilePrefix[] = "file:///";
} // namespace

KTaskPaneWidget::KTaskPaneWidget(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout)
    , m_reloadTimer(new QTimer(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    setLayout(m_stack);
    m_reloadTimer->setObjectName(QStringLiteral("KTaskPaneWidgetReloadTimer"));
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(reloadDelayMs);
    connect(m_reloadTimer, SIGNAL(timeout()), this, SLOT(onDelayLoadBrowserWidget()));
}

KTaskPaneWidget::~KTaskPaneWidget()
{
    // The pages go after this body; what the browser reports while it goes must not reach here.
    if (m_browserWidget)
        disconnect(m_browserWidget, nullptr, this, nullptr);
    if (m_errorWidget)
        disconnect(m_errorWidget, nullptr, this, nullptr);
}

void KTaskPaneWidget::setUrl(const QString& url)
{
    m_url = url;
    m_loadFailed = false;
    m_crashErrorShown = false;
    m_renderTerminated = false;
    load();
}

KJSApiBrowserWidget* KTaskPaneWidget::browserWidget() const
{
    return m_browserWidget.data();
}

KBrowserLoadingWidget* KTaskPaneWidget::loadingWidget() const
{
    return m_loadingWidget.data();
}

KBrowserErrorWidget* KTaskPaneWidget::errorWidget() const
{
    return m_errorWidget.data();
}

QWidget* KTaskPaneWidget::currentPage() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

QTimer* KTaskPaneWidget::reloadTimer() const
{
    return m_reloadTimer.data();
}

void KTaskPaneWidget::load()
{
    ensureBrowserWidget();
    if (!m_browserWidget)
        return;
    if (m_url.startsWith(QLatin1String(localFilePrefix), Qt::CaseSensitive)) {
        // The host creates the view of a local page once the browser is shown.
        m_browserWidget->setUrl(m_url);
        showBrowserWidget();
        return;
    }
    showLoadingWidget();
    if (m_browserWidget)
        m_browserWidget->loadUrl(m_url);
}

void KTaskPaneWidget::ensureBrowserWidget()
{
    if (m_browserWidget || !m_stack)
        return;
    m_browserWidget = new KJSApiBrowserWidget(this);
    m_stack->addWidget(m_browserWidget);
    connect(m_browserWidget, SIGNAL(browserClose()), this, SLOT(onBrowserClose()),
            Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(loadFinish()), this, SLOT(onLoadFinish()),
            Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(loadError()), this, SLOT(onLoadError()), Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(renderProcessTerminated()), this,
            SLOT(onRenderProcessTerminated()), Qt::UniqueConnection);
    m_browserWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KTaskPaneWidget::showLoadingWidget()
{
    if (!m_stack)
        return;
    if (!m_loadingWidget) {
        m_loadingWidget = new KBrowserLoadingWidget(this);
        HostDrawHelper::setThemeClassName(m_loadingWidget, QStringLiteral("TaskPaneLoadingWidget"));
        m_stack->addWidget(m_loadingWidget);
    }
    m_stack->setCurrentWidget(m_loadingWidget);
    m_loadingWidget->startLoading();
}

void KTaskPaneWidget::stopLoadingWidget()
{
    if (m_loadingWidget)
        m_loadingWidget->stopLoading();
}

void KTaskPaneWidget::showErrorWidget()
{
    if (!m_stack)
        return;
    if (!m_errorWidget) {
        m_errorWidget = new KBrowserErrorWidget(this);
        HostDrawHelper::setThemeClassName(m_errorWidget, QStringLiteral("TaskPaneErrorWidget"));
        m_stack->addWidget(m_errorWidget);
        connect(m_errorWidget, SIGNAL(errorWidgetRetry()), this, SLOT(onRetry()),
                Qt::UniqueConnection);
    }
    m_stack->setCurrentWidget(m_errorWidget);
}

void KTaskPaneWidget::showBrowserWidget()
{
    if (m_stack && m_browserWidget)
        m_stack->setCurrentWidget(m_browserWidget);
}

void KTaskPaneWidget::destroyBrowserWidget()
{
    if (!m_browserWidget || !m_stack || m_stack->indexOf(m_browserWidget) < 0)
        return;
    KJSApiBrowserWidget* dying = m_browserWidget.data();
    m_browserWidget.clear();
    // A torn-down browser may still report before it is gone; only its successor counts.
    disconnect(dying, nullptr, this, nullptr);
    m_stack->removeWidget(dying);
    dying->setParent(nullptr);
    // Deferred: the notification that caused the teardown is still being delivered from it.
    dying->deleteLater();
}

void KTaskPaneWidget::reload()
{
    showLoadingWidget();
    ensureBrowserWidget();
    if (m_reloadTimer)
        m_reloadTimer->start();
}

void KTaskPaneWidget::onDelayLoadBrowserWidget()
{
    if (m_browserWidget)
        m_browserWidget->loadUrl(m_url);
}

void KTaskPaneWidget::onLoadFinish()
{
    m_renderTerminated = false;
    stopLoadingWidget();
    if (!m_loadFailed)
        showBrowserWidget();
}

void KTaskPaneWidget::onLoadError()
{
    m_loadFailed = true;
    postUsageEvent(loadErrorEvent, "data1", QStringLiteral("load_erro"));
    showErrorWidget();
}

void KTaskPaneWidget::onRenderProcessTerminated()
{
    postUsageEvent(loadErrorEvent, "data1", QStringLiteral("cef_erro"));
    m_renderTerminated = true;
    destroyBrowserWidget();
    stopLoadingWidget();
    const int crashesBefore = m_renderCrashCount;
    if (m_renderCrashCount < std::numeric_limits<int>::max())
        ++m_renderCrashCount;
    if (crashesBefore == 0) {
        reload();
        return;
    }
    if (m_crashErrorShown)
        return;
    m_crashErrorShown = true;
    showErrorWidget();
}

void KTaskPaneWidget::onBrowserClose()
{
    if (m_renderTerminated)
        return;
    destroyBrowserWidget();
    showErrorWidget();
    m_loadFailed = true;
}

void KTaskPaneWidget::onRetry()
{
    m_loadFailed = false;
    m_crashErrorShown = false;
    reload();
}

} // namespace tessel
