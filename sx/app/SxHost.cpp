#include "SxHost.h"

#include "browser/SxPageReloader.h"

#include "SxApplication.h"
#include "SxMainWindow.h"
#include "SxTestControl.h"
#include "browser/SxBrowserBackend.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxHostCall.h"
#include "js/SxJsCore.h"
#include "js/SxJsMarshal.h"
#include "js/SxWebPage.h"
#include "services/SxAccount.h"
#include "services/SxAppManager.h"
#include "services/SxProductInfo.h"
#include "services/SxUsageLog.h"

#include "IxionFormulaEngine.h"

#include "host/base/HostAppManager.h"
#include "host/base/HostApplication.h"
#include "host/base/HostFormulaEngine.h"
#include "host/base/HostPlugin.h"
#include "host/base/HostPluginManager.h"
#include "host/base/HostProductInfo.h"
#include "host/base/HostRegistry.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostTranslators.h"
#include "host/base/HostUsageEvents.h"
#include "host/browser/HostBrowserBackend.h"
#include "host/browser/HostUrlCheck.h"
#include "host/taskpane/HostTaskPaneContainer.h"
#include "host/ui/HostPayDialog.h"
#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>

Q_LOGGING_CATEGORY(lcSxHost, "sx.host", QtInfoMsg)

namespace {
// How long a page may take to paint after its load finished, before the screenshot.
constexpr int kPaintDelayMs = 700;
// The screenshot is written even when the pane never finishes loading.
constexpr int kScreenshotDeadlineMs = 30000;
} // namespace

// The host's resources live in a static library: the linker keeps them only when asked. The
// macro declares a global function, so this stays outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(sx);
}

QString SxHost::sampleMiniProgram()
{
    const QString relative = QStringLiteral("examples/miniprogram/index.html");
    const QStringList roots{QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sx"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/.."),
                            QStringLiteral(SX_SOURCE_DIR)};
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

QString SxHost::settingsFolder() const
{
    if (!m_options.settingsDir.isEmpty())
        return QDir(m_options.settingsDir).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void SxHost::installServices()
{
    m_runtime = std::make_unique<HostRuntime>();
    HostRuntime::install(m_runtime.get());
    HostStyle::setScaleFactor(m_options.scale);
    m_skin = std::make_unique<HostSkin>();
    m_skin->setDarkSkin(m_options.darkSkin);
    connect(m_skin.get(), &HostSkin::skinChanged, this, &SxHost::applyPalette);
    m_translators = std::make_unique<HostTranslators>();

    m_pluginManager = std::make_unique<HostPluginManager>();
    for (auto it = m_profile.pluginVersions.cbegin(); it != m_profile.pluginVersions.cend(); ++it) {
        auto* plugin = new HostPlugin(it.key(), m_pluginManager.get());
        plugin->setProperty("version", it.value());
        m_pluginManager->addPlugin(plugin);
    }

    QDir().mkpath(settingsFolder());
    m_registry = std::make_unique<HostRegistry>(settingsFolder());
    HostRegistry::install(m_registry.get());
    m_urlCheck = std::make_unique<HostUrlCheck>();
    HostUrlCheck::install(m_urlCheck.get());
    const QString usageLog =
        m_options.usageLogPath.isEmpty()
            ? QDir(settingsFolder()).filePath(QStringLiteral("usage-events.log"))
            : m_options.usageLogPath;
    m_usageLog = std::make_unique<SxUsageLog>(usageLog);
    if (!m_usageLog->isOpen())
        qCWarning(lcSxHost).noquote()
            << "cannot write usage events to" << usageLog << ":" << m_usageLog->errorString();
    HostUsageEvents::install(m_usageLog.get());
    m_productInfo =
        std::make_unique<SxProductInfo>(m_profile.version, m_profile.channel, m_profile.deviceKey);
    HostProductInfo::install(m_productInfo.get());
    m_appManager = std::make_unique<SxAppManager>(m_profile.apps);
    HostAppManager::install(m_appManager.get());
    m_account = std::make_unique<SxAccount>(m_profile);
    m_formulaEngine = std::make_unique<sx::IxionFormulaEngine>();
    HostFormulaEngine::install(m_formulaEngine.get());

    m_jsCore = std::make_unique<SxJsCore>();
    m_jsCore->setFunctionPolicy(m_profile.functionPolicy);
    m_jsCore->install();
    m_browserBackend = std::make_unique<SxBrowserBackend>(m_jsCore.get());
    m_browserBackend->loadObserver = [this](QWebEngineView* view, bool ok) {
        onViewLoadFinished(view, ok);
    };
    // A page paused in the debugger answers no probe: with remote debugging nothing is "hung".
    m_browserBackend->watchdogTiming.enabled = m_options.devtoolsPort == 0;
    m_browserBackend->setSparesEnabled(m_options.spareViews);
    HostBrowserBackend::install(m_browserBackend.get());
    SxJsCore* core = m_jsCore.get();
    HostPayDialog::setPageViewFactory([core](HostPayDialog* dialog, const QUrl& url) -> QWidget* {
        auto* view = new QWebEngineView(dialog);
        auto* page = new SxWebPage(core, nullptr);
        view->setPage(page);
        QObject::connect(view, &QObject::destroyed, page, &SxWebPage::retire);
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [page](bool ok) {
            qCInfo(lcSxHost).noquote() << "payment page" << (ok ? "load finished" : "load failed")
                                       << page->requestedUrl().toString();
        });
        QObject::connect(page, &QWebEnginePage::windowCloseRequested, dialog, &QWidget::close);
        view->load(url);
        return view;
    });

    m_application = std::make_unique<SxApplication>(*this);
    connect(m_application.get(), &SxApplication::urlOpened, this, [this](const QUrl& url) {
        qCInfo(lcSxHost).noquote() << "open url" << url.toString();
        if (SxMainWindow* window = currentMainWindow())
            window->showStatus(tr("Opened %1").arg(url.toString()));
    });
    connect(m_account.get(), &SxAccount::purchaseRequested, this, [this](const QString& query) {
        qCInfo(lcSxHost).noquote() << "purchase" << query;
        if (SxMainWindow* window = currentMainWindow())
            window->showStatus(tr("Purchase flow started (%1)").arg(query));
    });
    HostApplication::install(m_application.get());
}

void SxHost::uninstallServices()
{
    HostApplication::install(nullptr);
    HostPayDialog::setPageViewFactory(nullptr);
    HostBrowserBackend::install(nullptr);
    if (m_jsCore)
        m_jsCore->uninstall();
    HostFormulaEngine::install(nullptr);
    HostAppManager::install(nullptr);
    HostProductInfo::install(nullptr);
    HostUsageEvents::install(nullptr);
    HostUrlCheck::install(nullptr);
    HostRegistry::install(nullptr);
    HostRuntime::install(nullptr);
    m_application.reset();
    m_browserBackend.reset();
    m_jsCore.reset();
    m_formulaEngine.reset();
    m_account.reset();
    m_appManager.reset();
    m_productInfo.reset();
    m_usageLog.reset();
    m_urlCheck.reset();
    m_registry.reset();
    m_pluginManager.reset();
    m_translators.reset();
    m_skin.reset();
    m_runtime.reset();
}

bool SxHost::start(QString* error)
{
    m_pageReloader = std::make_unique<SxPageReloader>();
    if (!m_options.watchFolder.isEmpty() && !m_pageReloader->watch(m_options.watchFolder)) {
        *error = tr("--watch takes a folder: %1").arg(m_options.watchFolder);
        return false;
    }
    installServices();
    m_started = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    applyPalette();
    scaleApplicationFont();
    qApp->installEventFilter(this);
    // The module's entry sets the add-in up (translations, theme) against the services above.
    if (!m_module.load(error))
        return false;
    qCInfo(lcSxHost).noquote() << "loaded" << m_module.path() << "accept"
                               << m_module.acceptHostMessage();
    m_startGroup = SxBrowsersGroup::create(QStringLiteral("Extension"));
    m_module.attachExtension(m_startGroup);

    SxMainWindow* window = openMainWindow();
    if (!m_options.workbookPath.isEmpty() && !window->loadCsv(m_options.workbookPath, error))
        return false;
    window->loadStartPage(m_options.startPage);
    const QString sample = sampleMiniProgram();
    if (!sample.isEmpty())
        window->runInStartPage(
            QStringLiteral("window.sxSampleUrl=%1;").arg(SxJsMarshal::scriptLiteral(sample)));
    // As the start page would call them, without waiting for it: both pages load side by side.
    const QUrl startUrl = window->startView()->page()->requestedUrl();
    if (!m_options.openPaneUrl.isEmpty()) {
        const QString title =
            m_options.paneTitle.isEmpty() ? tr("Mini program") : m_options.paneTitle;
        SxHostCall::call(*m_jsCore, m_startGroup, startUrl, QStringLiteral("Extension"),
                         QStringLiteral("showTaskPane"), {m_options.openPaneUrl, title});
    }
    if (!m_options.openDialogUrl.isEmpty())
        SxHostCall::call(*m_jsCore, m_startGroup, startUrl, QStringLiteral("Extension"),
                         QStringLiteral("showDialog"),
                         {m_options.openDialogUrl, tr("Dialog"), 640, 480, false});
    if (!m_options.screenshotPath.isEmpty()) {
        m_screenshotPending = true;
        QTimer::singleShot(kScreenshotDeadlineMs, this, [this] {
            if (m_screenshotPending)
                qCWarning(lcSxHost) << "the page did not finish loading; screenshot anyway";
            scheduleScreenshot(0);
        });
    }
    if (SxTestControl::isEnabled())
        new SxTestControl(*this, this);
    if (m_options.exitAfterSeconds >= 0)
        QTimer::singleShot(int(m_options.exitAfterSeconds * 1000), qApp, &QCoreApplication::quit);
    return true;
}

void SxHost::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Windows first: their panes, dialogs and pages release the add-in's objects.
    const QList<QPointer<QWidget>> windows = m_windows;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Groups and the extensions' registrations hold the module's objects: gone before it is.
    if (m_startGroup) {
        m_startGroup->Release();
        m_startGroup = nullptr;
    }
    if (m_jsCore)
        m_jsCore->extensions().clear();
    m_module.unload();
    uninstallServices();
}

SxMainWindow* SxHost::openMainWindow()
{
    auto* window = new SxMainWindow(*this);
    m_windows.append(window);
    connect(window, &SxMainWindow::activated, this, &SxHost::onWindowActivated);
    connect(window, &QObject::destroyed, this, &SxHost::forgetWindow);
    onWindowActivated(window);
    window->show();
    m_browserBackend->keepSpareFor(window);
    return window;
}

void SxHost::forgetWindow(QObject* gone)
{
    for (int i = m_windows.size() - 1; i >= 0; --i) {
        if (!m_windows[i] || m_windows[i].data() == gone)
            m_windows.removeAt(i);
    }
    if (m_current && m_current.data() != gone)
        return;
    m_current.clear();
    if (!m_windows.isEmpty())
        onWindowActivated(static_cast<SxMainWindow*>(m_windows.first().data()));
}

void SxHost::onWindowActivated(SxMainWindow* window)
{
    if (!window || m_current.data() == window)
        return;
    m_current = window;
    m_formulaEngine->setWorkbook(&window->workbook());
    m_account->setDialogParent(window);
}

SxMainWindow* SxHost::currentMainWindow() const
{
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

void SxHost::setDarkSkin(bool dark)
{
    m_skin->setDarkSkin(dark);
}

void SxHost::scaleApplicationFont()
{
    // sx's own menus, ribbon, grid and dock titles follow --scale as the add-in's widgets do.
    if (m_options.scale == 1.0)
        return;
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_options.scale);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * m_options.scale)));
    QApplication::setFont(font);
}

void SxHost::applyPalette()
{
    if (!m_skin)
        return;
    if (!m_skin->isDarkSkin()) {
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
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
            QPointer<QWidget> shown(widget);
            QTimer::singleShot(0, widget, [shown] {
                if (shown && shown->isVisible())
                    shown->activateWindow();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void SxHost::onViewLoadFinished(QWebEngineView* view, bool ok)
{
    emit viewLoadFinished(view, ok);
    if (!m_screenshotPending || !view)
        return;
    SxMainWindow* window = currentMainWindow();
    HostTaskPaneContainer* container = window ? window->taskPaneContainer() : nullptr;
    // With --open-pane the screenshot waits for the pane's page; otherwise for any page.
    const bool inPane = container && container->isAncestorOf(view);
    if (!m_options.openPaneUrl.isEmpty() && !inPane)
        return;
    qCInfo(lcSxHost) << "pane page finished loading, ok:" << ok;
    // A failed load first shows the loading page, then the failure page.
    scheduleScreenshot(ok ? kPaintDelayMs : 3 * kPaintDelayMs);
}

void SxHost::scheduleScreenshot(int delayMs)
{
    if (!m_screenshotPending)
        return;
    m_screenshotPending = false;
    QTimer::singleShot(delayMs, this, &SxHost::writeScreenshot);
}

void SxHost::writeScreenshot()
{
    SxMainWindow* window = currentMainWindow();
    if (!window)
        return;
    // The window renders itself, then the dialogs over it do, in their places: the picture
    // does not depend on what else the X server shows.
    QPixmap pixmap = window->grab();
    QPainter painter(&pixmap);
    const QPoint origin = window->geometry().topLeft();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == window || !widget->isVisible() || widget->windowType() != Qt::Dialog)
            continue;
        painter.drawPixmap(widget->geometry().topLeft() - origin, widget->grab());
    }
    painter.end();
    if (pixmap.save(m_options.screenshotPath, "PNG"))
        qCInfo(lcSxHost).noquote() << "screenshot" << m_options.screenshotPath;
    else
        qCWarning(lcSxHost).noquote() << "cannot write the screenshot" << m_options.screenshotPath;
}
