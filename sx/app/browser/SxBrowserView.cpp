#include "SxBrowserView.h"

#include "js/SxWebPage.h"

#include "host/HostStyle.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcSxBrowser, "sx.browser", QtInfoMsg)

namespace {
// Chromium's net::ERR_INVALID_URL.
constexpr qint64 invalidUrlError = -300;
} // namespace

SxBrowserView::SxBrowserView(int id, const HostBrowserViewRequest& request, SxJsCore* core,
                             LoadObserver observer)
    : HostBrowserView(id, request.handler)
    , m_view(new QWebEngineView(request.container))
    , m_page(new SxWebPage(core, request.group))
    , m_observer(std::move(observer))
{
    // The add-in shows its own failure page over a blank view.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->setZoomFactor(HostStyle::scaleFactor());
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    connect(m_page, &QWebEnginePage::loadFinished, this, &SxBrowserView::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                qCInfo(lcSxBrowser)
                    << "view" << this->id() << "render process ended" << status << exitCode;
                reportRenderProcessTerminated();
            });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
        qCInfo(lcSxBrowser) << "view" << this->id() << "window.close()";
        reportBrowserClosed();
    });
    connect(m_page, &QWebEnginePage::titleChanged, this,
            [this](const QString& title) { reportTitleChanged(title); });
    m_page->popupHandler = [self = QPointer<SxBrowserView>(this)](const QUrl& url) {
        if (self)
            self->reportPopupRequested(url.toString());
    };
    // The page outlives a view widget that its container destroys until its requests are done.
    connect(m_view, &QObject::destroyed, m_page, &SxWebPage::retire);
    QTimer::singleShot(0, this, [this] { reportBrowserCreated(); });
}

SxBrowserView::~SxBrowserView()
{
    if (m_page) {
        m_page->disconnect(this);
        m_page->retire();
    }
    delete m_view.data();
}

QWidget* SxBrowserView::widget() const
{
    return m_view.data();
}

void SxBrowserView::load(const QString& url)
{
    if (!m_page)
        return;
    ++m_loadSerial;
    const QUrl target = QUrl::fromUserInput(url);
    if (target.isEmpty() || !target.isValid()) {
        // Chromium would take an empty URL for a blank page that loaded fine: the text names
        // nothing to load, so it fails as a navigation does, after this call has returned.
        const int serial = m_loadSerial;
        QTimer::singleShot(0, this, [this, serial, url] {
            if (serial == m_loadSerial)
                reportUnparsableUrl(url);
        });
        return;
    }
    m_page->load(target);
}

void SxBrowserView::reportUnparsableUrl(const QString& text)
{
    qCInfo(lcSxBrowser).noquote() << "view" << id() << "load failed" << text << "(not a URL)";
    if (m_observer)
        m_observer(m_view, false);
    QPointer<SxBrowserView> self(this);
    reportLoadFinished();
    if (self)
        reportLoadError(invalidUrlError, 0, tr("The address is not a URL."), text);
}

QString SxBrowserView::url() const
{
    return m_page ? m_page->url().toString() : QString();
}

void SxBrowserView::onLoadFinished(bool ok)
{
    qCInfo(lcSxBrowser).noquote() << "view" << id() << (ok ? "load finished" : "load failed")
                                  << (m_page ? m_page->requestedUrl().toString() : QString());
    if (m_observer)
        m_observer(m_view, ok);
    if (ok) {
        reportLoadFinished();
        return;
    }
    // A failed navigation ends too (on a blank page) and then reports its error, as Chromium
    // hosts do: a widget that waits for its first finished load also sees a first load fail.
    const QString failed = m_page ? m_page->requestedUrl().toString() : QString();
    QPointer<SxBrowserView> self(this);
    reportLoadFinished();
    if (self)
        reportLoadError(-2, 0, tr("The page could not be loaded."), failed);
}
