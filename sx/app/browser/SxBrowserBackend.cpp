#include "SxBrowserBackend.h"

#include "SxBrowserView.h"
#include "SxSpareView.h"

#include <QTimer>
#include <QWidget>

#include <memory>

SxBrowserBackend::SxBrowserBackend(SxJsCore* core)
    : m_core(core)
{}

SxBrowserBackend::~SxBrowserBackend()
{
    dropSpares();
}

void SxBrowserBackend::setSparesEnabled(bool enabled)
{
    m_sparesEnabled = enabled;
    if (!enabled)
        dropSpares();
}

void SxBrowserBackend::dropSpares()
{
    for (const QPointer<SxSpareView>& spare : qAsConst(m_spares))
        delete spare.data();
    m_spares.clear();
}

HostBrowserView* SxBrowserBackend::createView(const HostBrowserViewRequest& request)
{
    if (!request.container)
        return nullptr;
    qCDebug(lcSxBrowser) << "view asked for";
    SxSpareView* spare = readySpareFor(request.container);
    auto* view =
        new SxBrowserView(allocateViewId(), request, m_core, loadObserver, watchdogTiming, spare);
    if (spare) {
        qCInfo(lcSxBrowser) << "view" << view->id() << "is a spare view";
        m_spares.removeAll(spare);
        spare->deleteLater();
        m_spareReplacements = 0;
    }
    refillAfterLoad(view, outermostWindow(request.container));
    return view;
}

QWidget* SxBrowserBackend::outermostWindow(QWidget* widget)
{
    QWidget* window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void SxBrowserBackend::keepSpareFor(QWidget* window)
{
    // After the window's own show has been handled, so its first frame comes first.
    makeSpareAfter(window, 0);
}

void SxBrowserBackend::makeSpareAfter(QWidget* window, int delayMs)
{
    if (!m_sparesEnabled || !window)
        return;
    QTimer::singleShot(delayMs, window, [this, window] {
        if (!m_sparesEnabled || hasSpareOrLoadingView(window))
            return;
        auto* spare = new SxSpareView(window, m_core, m_paneSize, window);
        m_spares.append(spare);
        QObject::connect(spare, &SxSpareView::rendererEnded, window,
                         [this, window, spare] { replaceEndedSpare(window, spare); });
    });
}

void SxBrowserBackend::replaceEndedSpare(QWidget* window, SxSpareView* spare)
{
    m_spares.removeAll(spare);
    spare->deleteLater();
    if (m_spareReplacements >= kSpareReplacements) {
        qCInfo(lcSxBrowser) << "spare view's renderer ended" << kSpareReplacements + 1
                            << "times in a row; no new spare until a view has loaded";
        return;
    }
    ++m_spareReplacements;
    qCInfo(lcSxBrowser) << "spare view's renderer ended; a new spare follows";
    makeSpareAfter(window, kRefillDelayMs);
}

bool SxBrowserBackend::hasSpareOrLoadingView(QWidget* window)
{
    m_spares.removeAll(nullptr);
    m_loading.removeAll(nullptr);
    for (const QPointer<SxSpareView>& spare : qAsConst(m_spares)) {
        if (spare->window() == window)
            return true;
    }
    // A spare's start would compete with that load; the load's end asks again.
    for (const QPointer<QWidget>& loading : qAsConst(m_loading)) {
        if (outermostWindow(loading) == window)
            return true;
    }
    return false;
}

SxSpareView* SxBrowserBackend::readySpareFor(QWidget* container)
{
    // The container's own window first, then the windows it opens over: a dialog takes the spare
    // of the main window that is its parent, which makes a new one once the dialog has loaded.
    for (QWidget* window = container->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        for (const QPointer<SxSpareView>& spare : qAsConst(m_spares)) {
            if (spare && spare->window() == window && spare->isReady())
                return spare;
        }
    }
    return nullptr;
}

void SxBrowserBackend::refillAfterLoad(SxBrowserView* view, QWidget* window)
{
    QPointer<QWidget> widget = view->widget();
    m_loading.append(widget);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished, window,
                                   [this, window, widget, connection] {
                                       QObject::disconnect(*connection);
                                       m_loading.removeAll(widget);
                                       rememberPaneSize(widget);
                                       makeSpareAfter(window, kRefillDelayMs);
                                   });
    // A view closed before its page loaded (a dialog on a page that hangs) holds no spare back.
    QObject::connect(widget, &QObject::destroyed, window, [this, window, connection] {
        if (QObject::disconnect(*connection))
            makeSpareAfter(window, kRefillDelayMs);
    });
}

void SxBrowserBackend::rememberPaneSize(QWidget* view)
{
    // Main windows open alike, so the last pane's size is the next one's best guess.
    if (view && !view->window()->parentWidget() && !view->size().isEmpty())
        m_paneSize = view->size();
}
