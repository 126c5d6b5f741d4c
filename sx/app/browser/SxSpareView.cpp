#include "SxSpareView.h"

#include "SxBrowserView.h"
#include "SxPageReloader.h"

#include "js/SxWebPage.h"

#include "host/ui/HostStyle.h"

#include <QEvent>
#include <QTimer>
#include <QVariant>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Where the spare waits: left of the window, so no part of it is ever on screen.
const QPoint kParkedPosition(-4000, 0);
const char kParkedProperty[] = "sxParkedSpare";

// Swallows the Show and Hide events of a view and its focus proxy while the view changes parent.
// Qt WebEngine 5.15 tells Chromium a page is hidden or shown from these events only (the view's
// showEvent/hideEvent set the page's visibility, the render widget delegate's tell the render
// widget host): a page moved between two visible parents of one window would be hidden and shown
// again, which costs its renderer a new frame pipeline (30-40 ms). The widgets' own visible
// state still changes as Qt says.
class ShowHideHold final : public QObject
{
public:
    explicit ShowHideHold(QWebEngineView* view)
        : QObject(view)
        , m_view(view)
    {
        hold(view);
        hold(view->focusProxy());
    }

    // Ends the hold; a view left hidden by its new parent tells its page so now.
    void release()
    {
        if (m_view && !m_view->isVisible() && m_view->page())
            m_view->page()->setVisible(false);
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Show || event->type() == QEvent::Hide;
    }

private:
    void hold(QWidget* widget)
    {
        if (widget)
            widget->installEventFilter(this);
    }

    QPointer<QWebEngineView> m_view;
};

} // namespace

SxSpareView::SxSpareView(QWidget* window, SxJsCore* core, QSize size, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_view(new QWebEngineView(window))
    , m_page(new SxWebPage(core, nullptr))
{
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->setZoomFactor(HostStyle::scaleFactor());
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setGeometry(QRect(kParkedPosition, size));
    m_view->setProperty(kParkedProperty, true);
    // No add-in page yet: nothing reloads it or finds it as a window's page.
    SxPageReloader::excludeView(m_view);
    // The page outlives its view until its requests are done, as every view's page does.
    connect(m_view, &QObject::destroyed, m_page, &SxWebPage::retire);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        keepOutOfFocusChain();
        if (ok)
            warmUp();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_loaded = false;
        emit rendererEnded();
    });
    m_view->show();
    m_page->load(QUrl(QStringLiteral("about:blank")));
}

SxSpareView::~SxSpareView()
{
    // A spare never handed over goes with its holder.
    delete m_view.data();
}

void SxSpareView::keepOutOfFocusChain()
{
    // Tab must not reach a view nobody sees.
    QWidget* proxy = m_view ? m_view->focusProxy() : nullptr;
    if (!proxy || proxy == m_parkedProxy)
        return;
    m_parkedProxy = proxy;
    m_proxyFocusPolicy = proxy->focusPolicy();
    proxy->setFocusPolicy(Qt::NoFocus);
}

void SxSpareView::warmUp()
{
    // A new renderer builds a script world's bindings at its first script and loads fonts at its
    // first text: done here, in both worlds the bridge uses, the handed-over page finds them.
    const QString pageWorld = QStringLiteral(
        "(function () { var p = document.createElement('p'); p.textContent = 'Aa Bb 1 2';"
        " document.body.appendChild(p); void p.offsetHeight; p.remove(); })()");
    const QString keeperWorld =
        QStringLiteral("(function () { var f = function () {}; window.addEventListener('x', f);"
                       " window.dispatchEvent(new CustomEvent('x', {detail: JSON.stringify([0])}));"
                       " window.removeEventListener('x', f); })()");
    m_page->runJavaScript(pageWorld, QWebEngineScript::MainWorld);
    // Scripts run in their order: the second's answer means both have.
    QPointer<SxSpareView> self(this);
    const qint64 renderer = m_page->renderProcessPid();
    m_page->runJavaScript(
        keeperWorld, QWebEngineScript::ApplicationWorld, [self, renderer](const QVariant&) {
            if (!self || !self->m_page || self->m_page->renderProcessPid() != renderer)
                return;
            self->m_loaded = true;
            qCInfo(lcSxBrowser) << "spare view ready";
        });
}

bool SxSpareView::isParked(const QWidget* view)
{
    return view && view->property(kParkedProperty).toBool();
}

bool SxSpareView::isReady() const
{
    return m_loaded && m_view && m_page && m_view->focusProxy();
}

QWebEngineView* SxSpareView::takeInto(QWidget* container)
{
    QWebEngineView* view = m_view;
    m_view.clear();
    m_page->disconnect(this);
    m_page.clear();
    m_loaded = false;
    if (!view)
        return nullptr;
    if (m_parkedProxy)
        m_parkedProxy->setFocusPolicy(m_proxyFocusPolicy);
    m_parkedProxy.clear();
    view->setProperty(kParkedProperty, QVariant());
    auto* hold = new ShowHideHold(view);
    view->setParent(container);
    SxPageReloader::excludeView(view, false);
    // The container shows the view right after it has it, in the same pass of the event loop.
    QTimer::singleShot(0, hold, [hold] { hold->release(); });
    return view;
}
