/*
 * Holds the dialog's arguments until the first show, then sizes the window and builds the layout,
 * shadow, title bar and page stack in that order. The stack does the loading and keeps the failure
 * and crash state; the dialog asks it for these and works out which page is in front. Closing by
 * the title bar and closing by the page both end in onClose(). The destructor emits
 * aboutToClose(), by which the dialog handler drops its entry. Child parts are held by guarded
 * pointers and tested before use.
 */
#include "KJSWebDialog.h"

#include "KJSTitleBar.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "browser/KBrowserPageStack.h"
#include "browser/KJSApiBrowserWidget.h"
#include "core/UiHelpers.h"
#include "host/ui/HostDrawHelper.h"
#include "host/ui/HostShadowBorder.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tessel {

namespace {
constexpr int shadowWidth = 26;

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
    // Set before the window is shown, because Qt ignores a change of modality on a visible window.
    if (m_modal)
        setWindowModality(Qt::WindowModal);
    setDrawBorder(true);
}

KJSWebDialog::~KJSWebDialog()
{
    // Emitted from the destructor, so a dialog deleted along with its parent, without close(), is
    // reported too. Receivers should use no more than its address.
    emit aboutToClose();
    // The pages go with the window's base; nothing they report may reach this part any more.
    if (m_pages)
        m_pages->disconnect(this);
}

bool KJSWebDialog::isLoadFailed() const
{
    return m_pages && m_pages->isLoadFailed();
}

bool KJSWebDialog::isRenderTerminated() const
{
    return m_pages && m_pages->isRenderTerminated();
}

bool KJSWebDialog::isCrashErrorShown() const
{
    return m_pages && m_pages->isCrashErrorShown();
}

int KJSWebDialog::renderCrashCount() const
{
    return m_pages ? m_pages->renderCrashCount() : 0;
}

bool KJSWebDialog::isReloadPending() const
{
    // The timer runs while a delayed load is waiting, so an active timer means a pending reload.
    const QTimer* timer = m_pages ? m_pages->reloadTimer() : nullptr;
    return timer && timer->isActive();
}

KJSWebDialog::Page KJSWebDialog::currentPage() const
{
    QWidget* current = m_pages ? m_pages->currentPage() : nullptr;
    // Returning here keeps a missing front page from matching a loading, error or browser widget
    // that is null as well.
    if (!current)
        return Page::None;
    if (current == loadingWidget())
        return Page::Loading;
    if (current == errorWidget())
        return Page::Error;
    if (current == browserWidget())
        return Page::Browser;
    return Page::None;
}

KJSTitleBar* KJSWebDialog::titleBar() const
{
    return m_titleBar.data();
}

KJSApiBrowserWidget* KJSWebDialog::browserWidget() const
{
    return m_pages ? m_pages->browserWidget() : nullptr;
}

KBrowserLoadingWidget* KJSWebDialog::loadingWidget() const
{
    return m_pages ? m_pages->loadingWidget() : nullptr;
}

KBrowserErrorWidget* KJSWebDialog::errorWidget() const
{
    return m_pages ? m_pages->errorWidget() : nullptr;
}

void KJSWebDialog::onClose()
{
    // Both ways of closing count as a rejection. Deletion is left to the WA_DeleteOnClose
    // attribute, which the dialog handler sets.
    setResult(QDialog::Rejected);
    close();
}

void KJSWebDialog::showEvent(QShowEvent* event)
{
    // Showing the dialog again after it was hidden skips this, so the page, its state and the
    // window's size survive.
    if (!m_initialized) {
        resize(m_dialogWidth, m_dialogHeight);
        initUi();
        m_initialized = true;
    }
    QDialog::showEvent(event);
}

void KJSWebDialog::initUi()
{
    // Comes first, because the two create methods below return without doing anything when there
    // is no layout.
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
    if (m_pages)
        m_pages->show();
}

// Keeps the children off the painted border: with a border of 1 pixel, each of the four margins is
// 1, whatever the window's size. It runs once, while the window is built, so setDrawBorder() has
// to come before the first show for the margins to follow it.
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
    // Left, top, right, bottom. At scale 1 the top margin of 18 leaves 28 of the bar's 46 pixels,
    // the height of the band in which the bar centres its button.
    m_titleBar->setContentsMargins(scaled(24), scaled(18), scaled(24), 0);
    m_titleBar->setTitle(m_title);
    connect(m_titleBar, SIGNAL(aboutToClose()), this, SLOT(onClose()), Qt::UniqueConnection);
    m_mainLayout->addWidget(m_titleBar, 0);
}

void KJSWebDialog::createContentWidget()
{
    if (!m_mainLayout || m_pages)
        return;
    m_pages = new KBrowserPageStack("vas_popups_loaderro", QStringLiteral("DialogLoadingWidget"),
                                    QStringLiteral("DialogErrorWidget"), this);
    // Connected before setUrl(), so that a browser closing during the load is not missed.
    connect(m_pages, SIGNAL(browserClose()), this, SLOT(onBrowserClose()));
    m_pages->setUrl(m_url);
    m_mainLayout->addWidget(m_pages, 0);
    // Neither item has a stretch factor; the bar's height is fixed, so the expanding page area
    // takes the rest.
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KJSWebDialog::onDelayLoadBrowserWidget()
{
    if (m_pages)
        m_pages->onDelayLoadBrowserWidget();
}

void KJSWebDialog::onLoadFinish()
{
    if (m_pages)
        m_pages->onLoadFinish();
}

void KJSWebDialog::onLoadError()
{
    if (m_pages)
        m_pages->onLoadError();
}

void KJSWebDialog::onRenderProcessTerminated()
{
    if (m_pages)
        m_pages->onRenderProcessTerminated();
}

void KJSWebDialog::onBrowserClose()
{
    // A browser torn down after a crash is already replaced by the reload.
    if (m_pages && m_pages->isRenderTerminated())
        return;
    // A page that closes its own browser closes the whole dialog, unlike in the task pane, which
    // stays open with the failure page.
    onClose();
}

void KJSWebDialog::onRetry()
{
    if (m_pages)
        m_pages->onRetry();
}

void KJSWebDialog::paintEvent(QPaintEvent*)
{
    const bool dark = isDarkSkinActive();
    QPainter painter(this);
    const QColor background = dark ? darkBackground : lightBackground;
    // Kept fractional for drawing, while the layout margin is cut to whole pixels.
    const qreal penWidth = scaleForDpi(1.0);
    if (m_drawBorder) {
        QPen pen(QBrush(dark ? darkBorder : lightBorder, Qt::SolidPattern), penWidth, Qt::SolidLine,
                 Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(QBrush(background, Qt::SolidPattern));
    // The path is given the pen's width, or 0 when no border is drawn.
    const QPainterPath path = HostDrawHelper::boundPath(rect(), 2, HostDrawHelper::AllCorners,
                                                        m_drawBorder ? penWidth : 0);
    // Smooths the rounded corners; it has to be set before the path is drawn.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPath(path);
}

} // namespace tessel
