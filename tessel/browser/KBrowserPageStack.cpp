/*
 * Keeps a browser, a loading page and a failure page in one stacked layout and switches between
 * them as the browser reports. setUrl and the retry link start a load, directly or through the
 * single-shot reload timer; the browser's signals then end it in onLoadFinish, onLoadError or
 * onRenderProcessTerminated. Each page is made when first needed and held by a QPointer. The
 * failure flags decide whether a later report may still change the page in front, and the crash
 * count decides between a reload and the failure page.
 */
#include "KBrowserPageStack.h"

#include "KBrowserErrorWidget.h"
#include "KBrowserLoadingWidget.h"
#include "KJSApiBrowserWidget.h"

#include "core/UsageEvents.h"
#include "host/ui/HostDrawHelper.h"

#include <QStackedLayout>
#include <QTimer>

#include <limits>

namespace tessel {

namespace {
constexpr char localFilePrefix[] = "file:///";
} // namespace

KBrowserPageStack::KBrowserPageStack(const char* loadErrorEvent, const QString& loadingThemeClass,
                                     const QString& errorThemeClass, QWidget* parent)
    : QWidget(parent)
    , m_loadErrorEvent(loadErrorEvent)
    , m_loadingThemeClass(loadingThemeClass)
    , m_errorThemeClass(errorThemeClass)
    , m_stack(new QStackedLayout)
    , m_reloadTimer(new QTimer(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    setLayout(m_stack);
    m_reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_reloadTimer->setSingleShot(true);
    connect(m_reloadTimer, SIGNAL(timeout()), this, SLOT(onDelayLoadBrowserWidget()));
}

KBrowserPageStack::~KBrowserPageStack()
{
    // The pages go after this body; what the browser reports while it goes must not reach here.
    if (m_browserWidget)
        disconnect(m_browserWidget, nullptr, this, nullptr);
    if (m_errorWidget)
        disconnect(m_errorWidget, nullptr, this, nullptr);
}

void KBrowserPageStack::setUrl(const QString& url)
{
    m_url = url;
    m_urlGiven = true;
    m_loadFailed = false;
    m_crashErrorShown = false;
    // m_renderCrashCount is not reset here: if an earlier URL has already used up the one
    // automatic reload, the first crash of the new page goes to the failure page.
    m_renderTerminated = false;
    load();
}

void KBrowserPageStack::failOnBrowserClose()
{
    // The flag is set directly instead of through onLoadError, so closing the browser posts no
    // usage event.
    destroyBrowserWidget();
    showErrorWidget();
    m_loadFailed = true;
}

KJSApiBrowserWidget* KBrowserPageStack::browserWidget() const
{
    return m_browserWidget.data();
}

KBrowserLoadingWidget* KBrowserPageStack::loadingWidget() const
{
    return m_loadingWidget.data();
}

KBrowserErrorWidget* KBrowserPageStack::errorWidget() const
{
    return m_errorWidget.data();
}

QWidget* KBrowserPageStack::currentPage() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

QTimer* KBrowserPageStack::reloadTimer() const
{
    return m_reloadTimer.data();
}

bool KBrowserPageStack::hasNothingToLoad() const
{
    // A URL of spaces counts as empty, though m_url itself keeps them.
    return m_url.trimmed().isEmpty();
}

void KBrowserPageStack::failWithNothingToLoad()
{
    // No load will ever finish or fail: the stack ends on the failure page by itself, and a
    // page that was shown before does not live on behind it.
    destroyBrowserWidget();
    stopLoadingWidget();
    onLoadError();
}

void KBrowserPageStack::load()
{
    if (hasNothingToLoad()) {
        failWithNothingToLoad();
        return;
    }
    ensureBrowserWidget();
    if (!m_browserWidget)
        return;
    if (m_url.startsWith(QLatin1String(localFilePrefix), Qt::CaseSensitive)) {
        // The host creates the view of a local page once the browser is shown.
        m_browserWidget->setUrl(m_url);
        showBrowserWidget();
        return;
    }
    // The loading page comes up before the load starts; the other way round, it would cover the
    // result of a load that reports back at once.
    showLoadingWidget();
    if (m_browserWidget)
        m_browserWidget->loadUrl(m_url);
}

void KBrowserPageStack::ensureBrowserWidget()
{
    // An existing browser is reused, so a retry after a plain load error loads into the same
    // widget; after a teardown the pointer is null and a new one is made.
    if (m_browserWidget || !m_stack)
        return;
    m_browserWidget = new KJSApiBrowserWidget(this);
    // QStackedLayout makes the first widget added to it the current one, so in an empty stack the
    // browser is in front until another page is chosen.
    m_stack->addWidget(m_browserWidget);
    connect(m_browserWidget, SIGNAL(browserClose()), this, SIGNAL(browserClose()),
            Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(loadFinish()), this, SLOT(onLoadFinish()),
            Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(loadError()), this, SLOT(onLoadError()), Qt::UniqueConnection);
    connect(m_browserWidget, SIGNAL(renderProcessTerminated()), this,
            SLOT(onRenderProcessTerminated()), Qt::UniqueConnection);
    m_browserWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KBrowserPageStack::showLoadingWidget()
{
    if (!m_stack)
        return;
    if (!m_loadingWidget) {
        m_loadingWidget = new KBrowserLoadingWidget(this);
        HostDrawHelper::setThemeClassName(m_loadingWidget, m_loadingThemeClass);
        m_stack->addWidget(m_loadingWidget);
    }
    m_stack->setCurrentWidget(m_loadingWidget);
    m_loadingWidget->startLoading();
}

void KBrowserPageStack::stopLoadingWidget()
{
    if (m_loadingWidget)
        m_loadingWidget->stopLoading();
}

void KBrowserPageStack::showErrorWidget()
{
    if (!m_stack)
        return;
    if (!m_errorWidget) {
        m_errorWidget = new KBrowserErrorWidget(this);
        HostDrawHelper::setThemeClassName(m_errorWidget, m_errorThemeClass);
        m_stack->addWidget(m_errorWidget);
        connect(m_errorWidget, SIGNAL(errorWidgetRetry()), this, SLOT(onRetry()),
                Qt::UniqueConnection);
    }
    m_stack->setCurrentWidget(m_errorWidget);
}

void KBrowserPageStack::showBrowserWidget()
{
    if (m_stack && m_browserWidget && m_stack->currentWidget() != m_browserWidget)
        m_stack->setCurrentWidget(m_browserWidget);
}

void KBrowserPageStack::destroyBrowserWidget()
{
    if (!m_browserWidget || !m_stack || m_stack->indexOf(m_browserWidget) < 0)
        return;
    KJSApiBrowserWidget* dying = m_browserWidget.data();
    // Cleared before the widget is gone, so that ensureBrowserWidget can make a successor straight
    // away while the old browser still waits for its deletion.
    m_browserWidget.clear();
    // A torn-down browser may still report before it is gone; only its successor counts.
    disconnect(dying, nullptr, this, nullptr);
    m_stack->removeWidget(dying);
    // Without a parent the old browser is no longer deleted along with the stack; the deferred
    // deletion alone ends it.
    dying->setParent(nullptr);
    // Deferred: the notification that caused the teardown is still being delivered from it.
    dying->deleteLater();
}

void KBrowserPageStack::reload()
{
    // The loading page and the browser are there at once, but the URL is loaded only when the
    // timer fires. A second call within the delay restarts it, so both end in one load.
    showLoadingWidget();
    ensureBrowserWidget();
    // The delay is given every time: whoever holds the timer may have restarted it differently.
    if (m_reloadTimer)
        m_reloadTimer->start(reloadDelayMs);
}

void KBrowserPageStack::postLoadError(const char* kind) const
{
    postUsageEvent(m_loadErrorEvent.constData(), "data1", QString::fromLatin1(kind));
}

void KBrowserPageStack::onDelayLoadBrowserWidget()
{
    // The browser may have been torn down during the delay, for example by failOnBrowserClose; the
    // pending load then lapses.
    if (!m_browserWidget)
        return;
    if (hasNothingToLoad())
        failWithNothingToLoad();
    else
        m_browserWidget->loadUrl(m_url);
}

void KBrowserPageStack::onLoadFinish()
{
    m_renderTerminated = false;
    stopLoadingWidget();
    // A browser can report a finish after an error for the same page. The flag then keeps the
    // failure page in front until setUrl or a retry clears it.
    if (!m_loadFailed)
        showBrowserWidget();
}

void KBrowserPageStack::onLoadError()
{
    m_loadFailed = true;
    postLoadError("load_erro");
    // The browser stays alive behind the failure page, unlike after a crash.
    showErrorWidget();
}

void KBrowserPageStack::onRenderProcessTerminated()
{
    postLoadError("cef_erro");
    m_renderTerminated = true;
    // The crashed browser goes first, so that reload finds none and creates a new one.
    destroyBrowserWidget();
    stopLoadingWidget();
    // The decision uses the count before this crash: the first crash sees 0 and reloads, the
    // second sees 1 and shows the failure page. A retry does not reset the count, so a crash after
    // it leads to the failure page again.
    const int crashesBefore = m_renderCrashCount;
    // The count stops at the largest int, because going past it would be undefined behaviour and a
    // wrap to 0 would allow another reload.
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

void KBrowserPageStack::onRetry()
{
    // Cleared before the reload; otherwise onLoadFinish would leave the loaded page hidden.
    m_loadFailed = false;
    m_crashErrorShown = false;
    reload();
}

} // namespace tessel
