#include "KJSWebDialog.h"

#include "KJSTitleBar.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KJSApiBrowserWidget.h"
#include "core/UiHelpers.h"
#include "core/UsageEvents.h"
#include "host/HostDrawHelper.h"
#include "host/HostShadowBorder.h"

#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessel {

namespace {
constexpr int shadowWidth = 26;
constexpr int reloadDelayMs = 300;
const char loadErrorEvent[] = "vas_popups_loaderro";

const QColor lightBackground(0xFF, 0xFF, 0xFF);
const QColor darkBackground(0x32, 0x32, 0x33);
const QColor lightBorder(54, 66, 90, 51);
const QColor darkBorder(255, 255, 255, 76);

int scaled(double length)
{
    return int(scaleForDpi(length));
}
} // namespace

KJSWebDialog::KJSWebDialog(QWidget* parent, const QString& url, const QString& title, int width,
                           int height, bool modal)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_url(url)
    , m_title(title)
    , m_dialogWidth(width)
    , m_dialogHeight(height)
    , m_modal(modal)
{
    if (m_modal)
        setWindowModality(Qt::WindowModal);
    setDrawBorder(true);
}

KJSWebDialog::~KJSWebDialog()
{
    emit aboutToClose();
    // The pages go with the window's base; nothing they report may reach this part any more.
    if (m_browserWidget)
        m_browserWidget->disconnect(this);
    if (m_errorWidget)
        m_errorWidget->disconnect(this);
}

bool KJSWebDialog::isReloadPending() const
{
    return m_reloadTimer && m_reloadTimer->isActive();
}

KJSWebDialog::Page KJSWebDialog::currentPage() const
{
    QWidget* current = m_stack ? m_stack->currentWidget() : nullptr;
    if (!current)
        return Page::None;
    if (current == m_loadingWidget)
        return Page::Loading;
    if (current == m_errorWidget)
        return Page::Error;
    if (current == m_browserWidget)
        return Page::Browser;
    return Page::None;
}

KJSTitleBar* KJSWebDialog::titleBar() const
{
    return m_titleBar.data();
}

KJSApiBrowserWidget* KJSWebDialog::browserWidget() const
{
    return m_browserWidget.data();
}

KBrowserLoadingWidget* KJSWebDialog::loadingWidget() const
{
    return m_loadingWidget.data();
}

KBrowserErrorWidget* KJSWebDialog::errorWidget() const
{
    return m_errorWidget.data();
}

void KJSWebDialog::onClose()
{
    setResult(QDialog::Rejected);
    close();
}

void KJSWebDialog::showEvent(QShowEvent* event)
{
    if (!m_initialized) {
        resize(m_dialogWidth, m_dialogHeight);
        initUi();
        m_initialized = true;
    }
    QDialog::showEvent(event);
}

void KJSWebDialog::initUi()
{
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(0);
    updateLayoutMargins();
    new HostShadowBorder(this, this, false, scaled(shadowWidth));
    createTitleBar();
    createContentWidget();
    // Children made while the window is being shown would otherwise wait for the event loop:
    // the bar and the page are there when show() returns.
    if (m_titleBar)
        m_titleBar->show();
    if (m_contentWidget)
        m_contentWidget->show();
}

void KJSWebDialog::updateLayoutMargins()
{
    if (!m_mainLayout)
        return;
    const int b = m_drawBorder ? scaled(1) : 0;
    const QRect outer = rect();
    const QRect inner = outer.adjusted(b, b, -b, -b);
    m_mainLayout->setContentsMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                     outer.right() - inner.right(),
                                     outer.bottom() - inner.bottom());
}

void KJSWebDialog::createTitleBar()
{
    if (!m_mainLayout || m_titleBar)
        return;
    m_titleBar = new KJSTitleBar(this);
    m_titleBar->setContentsMargins(scaled(24), scaled(18), scaled(24), 0);
    m_titleBar->setTitle(m_title);
    connect(m_titleBar, SIGNAL(aboutToClose()), this, SLOT(onClose()), Qt::UniqueConnection);
    m_mainLayout->addWidget(m_titleBar, 0);
}

void KJSWebDialog::createContentWidget()
{
    if (!m_mainLayout || m_contentWidget)
        return;
    m_contentWidget = new QWidget(this);
    m_stack = new QStackedLayout(m_contentWidget);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    load();
    m_mainLayout->addWidget(m_contentWidget, 0);
    m_contentWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KJSWebDialog::load()
{
    ensureBrowserWidget();
    if (!m_browserWidget)
        return;
    if (m_url.startsWith(QStringLiteral("file:///"), Qt::CaseSensitive)) {
        m_browserWidget->setUrl(m_url);
        showBrowserWidget();
        return;
    }
    showLoadingWidget();
    if (m_browserWidget)
        m_browserWidget->loadUrl(m_url);
}

void KJSWebDialog::ensureBrowserWidget()
{
    if (m_browserWidget || !m_contentWidget || !m_stack)
        return;
    m_browserWidget = new KJSApiBrowserWidget(m_contentWidget);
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

void KJSWebDialog::showLoadingWidget()
{
    if (!m_loadingWidget && m_contentWidget && m_stack) {
        m_loadingWidget = new KBrowserLoadingWidget(m_contentWidget);
        HostDrawHelper::setThemeClassName(m_loadingWidget, QStringLiteral("DialogLoadingWidget"));
        m_stack->addWidget(m_loadingWidget);
    }
    if (!m_loadingWidget || !m_stack)
        return;
    m_stack->setCurrentWidget(m_loadingWidget);
    m_loadingWidget->startLoading();
}

void KJSWebDialog::stopLoadingWidget()
{
    if (m_loadingWidget)
        m_loadingWidget->stopLoading();
}

void KJSWebDialog::showErrorWidget()
{
    if (!m_errorWidget && m_contentWidget && m_stack) {
        m_errorWidget = new KBrowserErrorWidget(m_contentWidget);
        HostDrawHelper::setThemeClassName(m_errorWidget, QStringLiteral("DialogErrorWidget"));
        m_stack->addWidget(m_errorWidget);
        connect(m_errorWidget, SIGNAL(errorWidgetRetry()), this, SLOT(onRetry()),
                Qt::UniqueConnection);
    }
    if (m_errorWidget && m_stack)
        m_stack->setCurrentWidget(m_errorWidget);
}

void KJSWebDialog::showBrowserWidget()
{
    if (m_stack && m_browserWidget && m_stack->currentWidget() != m_browserWidget)
        m_stack->setCurrentWidget(m_browserWidget);
}

void KJSWebDialog::destroyBrowserWidget()
{
    if (!m_browserWidget || !m_stack || m_stack->indexOf(m_browserWidget) < 0)
        return;
    KJSApiBrowserWidget* widget = m_browserWidget.data();
    // A browser given up reports nothing more here: a late crash or close of it must not tear
    // down its replacement.
    widget->disconnect(this);
    m_stack->removeWidget(widget);
    widget->setParent(nullptr);
    // The notification that led here is still being delivered from the widget.
    widget->deleteLater();
    m_browserWidget.clear();
}

void KJSWebDialog::reload()
{
    showLoadingWidget();
    ensureBrowserWidget();
    if (!m_reloadTimer) {
        m_reloadTimer = new QTimer(this);
        m_reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
        m_reloadTimer->setSingleShot(true);
        connect(m_reloadTimer, SIGNAL(timeout()), this, SLOT(onDelayLoadBrowserWidget()));
    }
    m_reloadTimer->start(reloadDelayMs);
}

void KJSWebDialog::onDelayLoadBrowserWidget()
{
    if (m_browserWidget)
        m_browserWidget->loadUrl(m_url);
}

void KJSWebDialog::onLoadFinish()
{
    m_renderTerminated = false;
    stopLoadingWidget();
    if (!m_loadFailed)
        showBrowserWidget();
}

void KJSWebDialog::onLoadError()
{
    m_loadFailed = true;
    postUsageEvent(loadErrorEvent, "data1", QStringLiteral("load_erro"));
    showErrorWidget();
}

void KJSWebDialog::onRenderProcessTerminated()
{
    postUsageEvent(loadErrorEvent, "data1", QStringLiteral("cef_erro"));
    m_renderTerminated = true;
    destroyBrowserWidget();
    stopLoadingWidget();
    const int crashesBefore = m_renderCrashCount;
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

void KJSWebDialog::onBrowserClose()
{
    if (m_renderTerminated)
        return;
    onClose();
}

void KJSWebDialog::onRetry()
{
    m_loadFailed = false;
    m_crashErrorShown = false;
    reload();
}

void KJSWebDialog::paintEvent(QPaintEvent*)
{
    const bool dark = isDarkSkinActive();
    QPainter painter(this);
    const QColor background = dark ? darkBackground : lightBackground;
    const qreal penWidth = scaleForDpi(1.0);
    if (m_drawBorder) {
        QPen pen(QBrush(dark ? darkBorder : lightBorder, Qt::SolidPattern), penWidth, Qt::SolidLine,
                 Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(QBrush(background, Qt::SolidPattern));
    const QPainterPath path = HostDrawHelper::boundPath(rect(), 2, HostDrawHelper::AllCorners,
                                                        m_drawBorder ? penWidth : 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPath(path);
}

} // namespace tessel
