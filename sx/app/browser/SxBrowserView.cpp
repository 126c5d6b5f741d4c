#include "SxBrowserView.h"

#include "SxSpareView.h"
#include "SxWindowHold.h"

#include "js/SxJsonText.h"
#include "js/SxWebPage.h"

#include "host/ui/HostStyle.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineLoadingInfo>
#endif

#include <csignal>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSxBrowser, "sx.browser", QtInfoMsg)

namespace {
// Chromium's net::ERR_INVALID_URL.
constexpr qint64 invalidUrlError = -300;
// What a failed load reports where the browser gives no code of its own.
constexpr qint64 unknownLoadError = -2;
} // namespace

SxBrowserView::SxBrowserView(int id, const HostBrowserViewRequest& request, SxJsCore* core,
                             LoadObserver observer, SxHangWatchdog::Timing watchdogTiming,
                             SxSpareView* spare)
    : HostBrowserView(id, request.handler)
    , m_page(spare ? spare->page() : new SxWebPage(core, request.group))
    , m_observer(std::move(observer))
    , m_watchdog(std::make_unique<SxHangWatchdog>(id, static_cast<SxHangWatchdog::Page&>(*this),
                                                  watchdogTiming))
{
    if (spare) {
        m_page->joinGroup(request.group);
        m_view = spare->takeInto(request.container);
        m_hasBlankEntry = true;
        // The renderer learns the shorter history a moment after the commit: a script that reads
        // history.length while the document is parsed may still count about:blank.
        connect(m_page, &QWebEnginePage::loadProgress, this, &SxBrowserView::forgetBlankEntry);
    } else {
        m_view = new QWebEngineView(request.container);
    }
    // A pane's; a dialog is a window of its own, whose first paint is never held back.
    if (!request.container->window()->parentWidget())
        m_windowHold = SxWindowHold::hold(request.container->window());
    showNoErrorPages();
    m_page->setZoomFactor(HostStyle::scaleFactor());
    if (m_view->page() != m_page)
        m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    watchLoadEnds();
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                qCInfo(lcSxBrowser)
                    << "view" << this->id() << "render process ended" << status << exitCode;
                m_pageShown = false;
                reportRenderProcessTerminated();
            });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
        qCInfo(lcSxBrowser) << "view" << this->id() << "window.close()";
        reportBrowserClosed();
    });
    connect(m_page, &QWebEnginePage::titleChanged, this,
            [this](const QString& title) { reportTitleChanged(title); });
    m_page->popupHandler = [self = QPointer<SxBrowserView>(this)](const QUrl& url) {
        if (self && !self->reportPopupRequested(url.toString()))
            self->warnPopupRefused(url);
    };
    // The page outlives a view widget that its container destroys until its requests are done.
    connect(m_view, &QObject::destroyed, m_page, &SxWebPage::retire, Qt::UniqueConnection);
    // A probe sent to a document or a process that is being replaced may never be answered.
    SxHangWatchdog* watchdog = m_watchdog.get();
    connect(m_page, &QWebEnginePage::loadStarted, watchdog, &SxHangWatchdog::forgetProbe);
    connect(m_page, &QWebEnginePage::urlChanged, watchdog, &SxHangWatchdog::forgetProbe);
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, watchdog,
            &SxHangWatchdog::forgetProbe);
    m_watchdog->start();
    traceLoadSteps();
    QTimer::singleShot(0, this, [this] { reportBrowserCreated(); });
}

void SxBrowserView::traceLoadSteps()
{
    // With QT_LOGGING_RULES=sx.browser.debug=true and a time in QT_MESSAGE_PATTERN these lines
    // show where a view's first load spends its time.
    if (!lcSxBrowser().isDebugEnabled())
        return;
    qCDebug(lcSxBrowser) << "view" << id() << "made";
    connect(m_page, &QWebEnginePage::loadStarted, this,
            [this] { qCDebug(lcSxBrowser) << "view" << id() << "load started"; });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        qCDebug(lcSxBrowser) << "view" << id() << "load progress" << progress;
    });
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this,
            [this](qint64 pid) { qCDebug(lcSxBrowser) << "view" << id() << "renderer" << pid; });
}

SxBrowserView::~SxBrowserView()
{
    releaseWindow();
    m_watchdog.reset();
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
    qCDebug(lcSxBrowser) << "view" << id() << "load requested";
    m_page->load(target);
}

void SxBrowserView::reportUnparsableUrl(const QString& text)
{
    qCInfo(lcSxBrowser).noquote() << "view" << id() << "load failed" << text << "(not a URL)";
    m_pageShown = false;
    if (m_observer)
        m_observer(m_view, false);
    QPointer<SxBrowserView> self(this);
    reportLoadFinished();
    if (self)
        reportLoadError(invalidUrlError, 0, tr("The address is not a URL."), text);
}

// A refused window opens nothing and window.open() still answers a window: the page's console
// is where its author looks for why.
void SxBrowserView::warnPopupRefused(const QUrl& url)
{
    if (!m_page)
        return;
    constexpr int shownLength = 200;
    const QString text =
        QStringLiteral("no new window for %1: the host opens none for this page "
                       "(Extension.openWebUrl opens a web address in the system's browser)")
            .arg(url.toString().left(shownLength));
    m_page->runJavaScript(QStringLiteral("console.warn(%1)").arg(SxJsonText::scriptLiteral(text)),
                          QWebEngineScript::ApplicationWorld);
}

QString SxBrowserView::url() const
{
    return m_page ? m_page->url().toString() : QString();
}

void SxBrowserView::forgetBlankEntry()
{
    // Only once the page's own entry has committed: clearing keeps the last committed entry.
    if (!m_hasBlankEntry || !m_page || m_page->history()->count() < 2)
        return;
    m_hasBlankEntry = false;
    m_page->history()->clear();
}

void SxBrowserView::releaseWindow()
{
    if (SxWindowHold* hold = m_windowHold.data())
        hold->release();
    m_windowHold.clear();
}

void SxBrowserView::showNoErrorPages()
{
    // The add-in shows its own failure page over a blank view.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
#else
    // Qt 5 gives a failed load no code, and without error pages Chromium commits nothing for
    // some failures (a reload of a page whose server went away): only the commit of an error
    // page tells those from a navigation that brought no document. Its content stays unshown.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    QWebEngineScript blank;
    blank.setName(QStringLiteral("sx-blank-error-page"));
    blank.setSourceCode(QStringLiteral(
        "if (location.protocol === 'chrome-error:')\n"
        "  document.documentElement.style.setProperty('display', 'none', 'important');"));
    blank.setInjectionPoint(QWebEngineScript::DocumentCreation);
    blank.setWorldId(QWebEngineScript::MainWorld);
    blank.setRunsOnSubFrames(false);
    m_page->scripts().insert(blank);
#endif
}

void SxBrowserView::watchLoadEnds()
{
    connect(m_page, &QWebEnginePage::loadStarted, this,
            [this] { m_stampAtLoadStart = commitStamp(); });
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 tells a stopped load (ERR_ABORTED: no content, a download, a stop) from a failed one
    // and gives the browser's code.
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    return;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    onLoadEnded(LoadEnd::Loaded, 0, m_page->requestedUrl());
                    return;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    onLoadEnded(keptShownPage() ? LoadEnd::NoDocument : LoadEnd::Failed,
                                info.errorCode(), info.url());
                    return;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    onLoadEnded(LoadEnd::Failed, info.errorCode(), info.url());
                    return;
                }
            });
#else
    // Qt 5 reports every load that did not succeed alike: one that committed no document (not
    // even an error page) left the page shown.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        onLoadEnded(ok                ? LoadEnd::Loaded
                    : keptShownPage() ? LoadEnd::NoDocument
                                      : LoadEnd::Failed,
                    unknownLoadError, m_page->requestedUrl());
    });
#endif
}

SxBrowserView::CommitStamp SxBrowserView::commitStamp() const
{
    if (!m_page)
        return {};
    QWebEngineHistory* history = m_page->history();
    const QWebEngineHistoryItem current = history->currentItem();
    // The visit time changes with every commit, a reload's of the same entry too.
    return {history->count(), current.url(), current.lastVisited()};
}

bool SxBrowserView::keptShownPage() const
{
    return m_pageShown && commitStamp() == m_stampAtLoadStart;
}

void SxBrowserView::onLoadEnded(LoadEnd end, qint64 errorCode, const QUrl& target)
{
    // Chromium may report a load that committed just before its render process was killed as
    // finished, with no renderer after it: nothing shows the page.
    if (end == LoadEnd::Loaded && rendererPid() <= 0) {
        end = LoadEnd::Failed;
        errorCode = unknownLoadError;
    }
    releaseWindow();
    forgetBlankEntry();
    const QString requested = target.toString();
    if (end == LoadEnd::NoDocument) {
        qCInfo(lcSxBrowser).noquote()
            << "view" << id() << "load brought no document, kept" << url() << "code" << errorCode;
    } else {
        qCInfo(lcSxBrowser).noquote()
            << "view" << id() << (end == LoadEnd::Loaded ? "load finished" : "load failed")
            << requested;
    }
    const bool ok = end != LoadEnd::Failed;
    m_pageShown = ok;
    if (m_observer)
        m_observer(m_view, ok);
    if (ok) {
        reportLoadFinished();
        return;
    }
    // A failed navigation ends too (on a blank page) and then reports its error, as Chromium
    // hosts do: a widget that waits for its first finished load also sees a first load fail.
    QPointer<SxBrowserView> self(this);
    reportLoadFinished();
    if (self)
        reportLoadError(errorCode, 0, tr("The page could not be loaded."), requested);
}

qint64 SxBrowserView::rendererPid() const
{
    return m_page ? m_page->renderProcessPid() : 0;
}

bool SxBrowserView::waitsForHost() const
{
    return m_page && m_page->waitsForHost();
}

quint64 SxBrowserView::hostCalls() const
{
    return m_page ? m_page->hostCalls() : 0;
}

void SxBrowserView::probe(std::function<void()> answered)
{
    // The isolated world: nothing the page defines runs or sees the probe.
    if (m_page)
        m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                              [answered = std::move(answered)](const QVariant&) { answered(); });
}

void SxBrowserView::endRenderer(qint64 pid)
{
    // A renderer inside this process (single-process mode) is never ended: sx would go with it.
    if (pid <= 0 || pid == qint64(::getpid()))
        return;
    if (::kill(pid_t(pid), SIGKILL) != 0)
        qCWarning(lcSxBrowser) << "view" << id() << "cannot end render process" << pid;
}
