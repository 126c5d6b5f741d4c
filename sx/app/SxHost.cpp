/*
 * Runs the host from start to exit. start() sets the scale, installs the services, loads the
 * module against them and opens the first window with its start page; stop() goes the other way
 * through windows, browsers group, extension registrations, module and services. In between,
 * window activation moves m_current, and the formula engine and the account dialogs follow it.
 * Signals from the services end as log lines, status messages or a new palette.
 */
#include "SxHost.h"

#include "SxMainWindow.h"
#include "SxServices.h"
#include "browser/SxPageReloader.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxJsonText.h"

#include "host/ui/HostStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcSxHost, "sx.host", QtInfoMsg)

// The host's resources live in a static library: the linker keeps them only when asked. The
// macro declares a global function, so this stays outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(sx);
}

// Tries ../share/sx first and the parent folder second. For an executable in /opt/sx/bin that
// means /opt/sx/share/sx/examples/miniprogram/index.html, then
// /opt/sx/examples/miniprogram/index.html; the first regular file wins.
QString SxHost::sampleMiniProgram()
{
    const QString relative = QStringLiteral("examples/miniprogram/index.html");
    const QStringList roots{QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sx"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/..")};
    for (const QString& root : roots) {
        const QFileInfo file(QDir(root).filePath(relative));
        if (file.isFile())
            return QUrl::fromLocalFile(file.canonicalFilePath()).toString();
    }
    return QString();
}

SxHost::SxHost(const SxOptions& options, const SxProfile& profile)
    : m_options(options)
    , m_profile(profile)
{
    initResources();
}

SxHost::~SxHost()
{
    stop();
}

void SxHost::installServices()
{
    m_services = std::make_unique<SxServices>(m_options, m_profile);
    // The callback is asked at each call, so the application reports whichever window is current
    // then, or null when there is none.
    m_services->application.setMainWindowSource([this] { return currentMainWindow(); });
    m_services->browserBackend.loadObserver = [this](QWebEngineView* view, bool ok) {
        emit viewLoadFinished(view, ok);
    };
    connect(&m_services->skin, &HostSkin::skinChanged, this, &SxHost::applyPalette);
    connect(&m_services->application, &SxApplication::urlOpened, this, [this](const QUrl& url) {
        qCInfo(lcSxHost).noquote() << "open url" << url.toString();
        if (SxMainWindow* window = currentMainWindow())
            window->showStatus(tr("Opened %1").arg(url.toString()));
    });
    connect(&m_services->account, &SxAccount::purchaseRequested, this,
            [this](const QString& query) {
                qCInfo(lcSxHost).noquote() << "purchase" << query;
                if (SxMainWindow* window = currentMainWindow())
                    window->showStatus(tr("Purchase flow started (%1)").arg(query));
            });
}

bool SxHost::start(QString* error)
{
    m_pageReloader = std::make_unique<SxPageReloader>();
    // Checked before anything is installed, so a bad folder fails with m_started still false and
    // stop() has nothing to take down.
    if (!m_options.watchFolder.isEmpty() && !m_pageReloader->watch(m_options.watchFolder)) {
        *error = tr("--watch takes a folder: %1").arg(m_options.watchFolder);
        return false;
    }
    // Windows read their sizes from HostStyle once, while they are built, so the scale must be set
    // before the first of them.
    HostStyle::setScaleFactor(m_options.scale);
    installServices();
    // Set before the steps that can still fail, so stop() also cleans up after a module that did
    // not load or a workbook that could not be read.
    m_started = true;
    // The style comes before the palette, because applyPalette() takes the light colours from the
    // style in use.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    applyPalette();
    scaleApplicationFont();
    // Installed on the application and before the module loads, so eventFilter() also sees the
    // windows the add-in opens.
    qApp->installEventFilter(this);
    // The module's entry sets the add-in up (translations, theme) against the services above.
    if (!m_module.load(error))
        return false;
    qCInfo(lcSxHost).noquote() << "loaded" << m_module.path() << "accept"
                               << m_module.acceptHostMessage();
    // The group must exist before the first window, which hands it to its start page. The
    // reference kept here is given back in stop().
    m_startGroup = SxBrowsersGroup::create(QStringLiteral("Extension"));
    m_module.attachExtension(m_startGroup);

    SxMainWindow* window = createMainWindow();
    if (!m_options.workbookPath.isEmpty() && !window->loadCsv(m_options.workbookPath, error))
        return false;
    openStartPage(*window);
    return true;
}

void SxHost::openStartPage(SxMainWindow& window)
{
    window.loadStartPage(m_options.startPage);
    // The spare starts its renderer once the start page has loaded, not beside it; the backend
    // also waits for the panes and dialogs still loading their first page.
    SxBrowserBackend* backend = &m_services->browserBackend;
    // The window is also the connection's context object, so the connection ends with it and the
    // lambda cannot run on a deleted target.
    SxMainWindow* target = &window;
    connect(window.startView()->page(), &QWebEnginePage::loadFinished, target,
            [backend, target] { backend->keepSpareFor(target); });
    // The script may be handed over while the page is still loading, since runInStartPage() queues
    // it until then.
    const QString sample = sampleMiniProgram();
    if (!sample.isEmpty())
        window.runInStartPage(
            QStringLiteral("window.sxSampleUrl=%1;").arg(SxJsonText::scriptLiteral(sample)));
}

void SxHost::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Windows first: their panes, dialogs and pages release the add-in's objects.
    closeWindows();
    // Groups and the extensions' registrations hold the module's objects: gone before it is.
    if (m_startGroup) {
        m_startGroup->Release();
        m_startGroup = nullptr;
    }
    m_services->jsCore.extensions().clear();
    // The module was set up against the services, so it is unloaded while they still exist.
    m_module.unload();
    m_services.reset();
}

void SxHost::closeWindows()
{
    // Deleting a window calls forgetWindow(), which edits m_windows, so the loop walks a copy. Its
    // guarded pointers turn null if one deletion takes another window along, and deleting null
    // does nothing.
    const QList<QPointer<QWidget>> windows = m_windows;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    // Deferred deletions normally wait for the event loop. They are forced here so that widget
    // destructors run before stop() unloads the module, whose code they may need; the further
    // passes pick up deletions posted meanwhile.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SxMainWindow* SxHost::openMainWindow()
{
    SxMainWindow* window = createMainWindow();
    // A later window loads no start page: its spare can start at once.
    m_services->browserBackend.keepSpareFor(window);
    return window;
}

SxMainWindow* SxHost::createMainWindow()
{
    // The window has no parent and deletes itself on close, so the host keeps only guarded
    // pointers to it.
    auto* window = new SxMainWindow(*m_services, *m_pageReloader, m_startGroup);
    m_windows.append(window);
    connect(window, &SxMainWindow::activated, this, &SxHost::onWindowActivated);
    connect(window, &SxMainWindow::newWindowRequested, this, &SxHost::openMainWindow);
    connect(window, &QObject::destroyed, this, &SxHost::forgetWindow);
    // Makes the window current without waiting for the window system's activation event, so the
    // formula engine has its workbook before the window shows.
    onWindowActivated(window);
    window->show();
    return window;
}

void SxHost::forgetWindow(QObject* gone)
{
    // The guarded pointer of a dying window may already be null, so null entries go as well as
    // matching ones. Walking backwards keeps the indexes still to come valid: removing entry 2
    // leaves 1 and 0 in place.
    for (int i = m_windows.size() - 1; i >= 0; --i) {
        if (!m_windows[i] || m_windows[i].data() == gone)
            m_windows.removeAt(i);
    }
    if (m_current && m_current.data() != gone)
        return;
    // The current window is the one that went, so the oldest window left takes over, and with it
    // the services' workbook and dialog parent.
    m_current.clear();
    if (!m_windows.isEmpty())
        onWindowActivated(static_cast<SxMainWindow*>(m_windows.first().data()));
}

void SxHost::onWindowActivated(SxMainWindow* window)
{
    // Repeated activation of the current window changes nothing, so the services are not set up
    // again each time the focus returns.
    if (!window || m_current.data() == window)
        return;
    m_current = window;
    m_services->formulaEngine->setWorkbook(&window->workbook());
    m_services->account.setDialogParent(window);
}

SxMainWindow* SxHost::currentMainWindow() const
{
    // The cast is unchecked: it relies on onWindowActivated() being the place that fills
    // m_current, with nothing but SxMainWindow objects.
    return static_cast<SxMainWindow*>(m_current.data());
}

QList<SxMainWindow*> SxHost::mainWindows() const
{
    QList<SxMainWindow*> windows;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window)
            windows.append(static_cast<SxMainWindow*>(window.data()));
    }
    return windows;
}

void SxHost::scaleApplicationFont()
{
    // sx's own menus, ribbon, grid and dock titles follow --scale as the add-in's widgets do.
    if (m_options.scale == 1.0)
        return;
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1 and is scaled through its pixels, never
    // below 1. At a scale of 1.5, 9 points become 13.5, while 13 pixels become 19, as the fraction
    // is cut off.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_options.scale);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * m_options.scale)));
    QApplication::setFont(font);
}

void SxHost::applyPalette()
{
    // Resetting a unique_ptr nulls it before the object is destroyed, so a skin signal sent while
    // the services go ends here.
    if (!m_services)
        return;
    if (!m_services->skin.isDarkSkin()) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2d, 0x30));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2d, 0x30));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Button, QColor(0x35, 0x37, 0x3b));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    // The same green as the dark accent in SxApplication::colorByName(), so the two need to change
    // together.
    palette.setColor(QPalette::Highlight, QColor(0x4c, 0xc2, 0x8a));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x37, 0x3b));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    QApplication::setPalette(palette);
}

bool SxHost::eventFilter(QObject* watched, QEvent* event)
{
    // As a window manager would: a window that appears gets the focus, so the add-in's "active
    // window" is the one the user just saw open, also on a bare X server.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        // Popups, tool tips and child widgets have other types or are no windows; activating them
        // would take the focus from the window in use.
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
            QPointer<QWidget> shown(widget);
            // The zero delay lets the show finish before the window is activated. A window hidden
            // again by then is left alone, and one deleted by then cancels the timer as its
            // context.
            QTimer::singleShot(0, widget, [shown] {
                if (shown && shown->isVisible())
                    shown->activateWindow();
            });
        }
    }
    // The event is only observed and goes on to its receiver.
    return QObject::eventFilter(watched, event);
}
