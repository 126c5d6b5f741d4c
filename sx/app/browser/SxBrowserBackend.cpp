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
    for (const QPointer<SxSpareView>& spare : qAsConst(m_spares))
        delete spare.data();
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
        QWidget* window = spare->window();
        m_spares.removeAll(spare);
        spare->deleteLater();
        refillAfterLoad(view, window);
    }
    return view;
}

void SxBrowserBackend::keepSpareFor(QWidget* window)
{
    if (!m_sparesEnabled || !window)
        return;
    // After the window's own show has been handled, so its first frame comes first.
    QTimer::singleShot(0, window, [this, window] {
        m_spares.removeAll(nullptr);
        for (const QPointer<SxSpareView>& spare : qAsConst(m_spares)) {
            if (spare->window() == window)
                return;
        }
        m_spares.append(new SxSpareView(window, m_core, window));
    });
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
    // A new spare's start would compete with the handed-over page's load.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished, window,
                                   [this, window, connection] {
                                       QObject::disconnect(*connection);
                                       keepSpareFor(window);
                                   });
}
