/*
 * Lays out a workbook window: menus, a ribbon with a tab for each app, a grid above a start page,
 * and a dock for task panes that starts hidden. Selecting a cell runs followCurrentCell(), which
 * writes the position to the workbook and the status bar. A ribbon tab is a HostCommand plus a
 * button, and changes to the command or its "activate" property end in updateRibbonTab(). Scripts
 * for the start page wait in a queue until it has loaded. The skin is applied last in the
 * constructor, once the parts it colours exist.
 */
#include "SxMainWindow.h"

#include "SxDockTitleBar.h"
#include "browser/SxPageReloader.h"

#include "SxServices.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxWebPage.h"
#include "sheet/SxCsvReader.h"
#include "sheet/SxSheetModel.h"

#include "SxWorkbookModel.h"

#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostTaskPaneCommand.h"
#include "host/taskpane/HostTaskPaneContainer.h"
#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"

#include <QActionGroup>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcSxWindow, "sx.window", QtInfoMsg)

namespace {
// This dynamic property on a command says whether its ribbon tab is open. It is separate from the
// command's own visibility, and eventFilter() watches it.
const char kActivateProperty[] = "activate";
const QString kBuiltInStartPage = QStringLiteral("qrc:/sx/start.html");
} // namespace

SxMainWindow::SxMainWindow(SxServices& services, SxPageReloader& reloader,
                           SxBrowsersGroup* startGroup, QWidget* parent)
    : HostMainWindow(parent)
    , m_services(services)
    , m_reloader(reloader)
    , m_workbook(std::make_unique<SxWorkbookModel>())
{
    // Closing destroys the window, and SxHost drops it from its registry on the destroyed()
    // signal.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("sxMainWindow"));
    setWindowTitle(tr("sx"));
    resize(initialSize());
    // The sheet model built in buildCentralArea() shows sheet 0, so that sheet has to exist first.
    m_workbook->addSheet(QStringLiteral("Sheet1"));

    buildMenus();
    buildRibbon();
    buildCentralArea(startGroup);
    auto* container = new HostTaskPaneContainer(this);
    container->setObjectName(QStringLiteral("sxTaskPaneContainer"));
    setTaskPaneContainer(container);
    m_dockTitleBar = new SxDockTitleBar(container);
    container->setTitleBarWidget(m_dockTitleBar);
    // No empty strip: the dock shows when a pane does.
    container->hide();
    // A dock shown for the first time takes its content's smallest width: give the page room.
    connect(container, &HostTaskPaneContainer::itemActivated, this, [this, container] {
        // Only a narrow dock is widened, so a width the user chose above the limit stays. In
        // unscaled sizes, a dock 250 wide becomes 420 and one 310 wide is left alone.
        if (container->width() < int(HostStyle::scale(300)))
            resizeDocks({container}, {int(HostStyle::scale(420))}, Qt::Horizontal);
    });
    m_cellLabel = new QLabel(this);
    statusBar()->addPermanentWidget(m_cellLabel);
    // The grid got its current cell before the label existed, so the position is written once more
    // to fill the label.
    followCurrentCell();

    connect(&m_services.skin, &HostSkin::skinChanged, this, &SxMainWindow::applySkin);
    connect(&m_services.appManager, &SxAppManager::appStarted, this,
            [this](const QString& appId, const QString& how) {
                showStatus(tr("Started the app %1 (%2)").arg(appId, how));
            });
    // The connection above reports only later changes, so the skin in force now is applied by
    // hand.
    applySkin();
}

SxMainWindow::~SxMainWindow()
{
    // The start page may be answering a request: it goes when that is done.
    if (m_startPage)
        m_startPage->retire();
}

void SxMainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // Shortcuts are set on the action: QMenu::addAction with one is deprecated on Qt 6.
    file->addAction(tr("&New Window"), this, &SxMainWindow::newWindowRequested)
        ->setShortcut(QKeySequence::New);
    file->addAction(tr("&Close Window"), this, &QWidget::close)->setShortcut(QKeySequence::Close);
    file->addSeparator();
    file->addAction(tr("&Quit"), qApp, &QCoreApplication::quit)->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    auto* skins = new QActionGroup(view);
    QAction* light = view->addAction(tr("&Light Skin"));
    QAction* dark = view->addAction(tr("&Dark Skin"));
    for (QAction* action : {light, dark}) {
        action->setCheckable(true);
        skins->addAction(action);
    }
    light->setObjectName(QStringLiteral("sxLightSkinAction"));
    dark->setObjectName(QStringLiteral("sxDarkSkinAction"));
    HostSkin* skin = &m_services.skin;
    (skin->isDarkSkin() ? dark : light)->setChecked(true);
    connect(light, &QAction::triggered, skin, [skin] { skin->setDarkSkin(false); });
    connect(dark, &QAction::triggered, skin, [skin] { skin->setDarkSkin(true); });
    // The skin is shared between windows, so a change made elsewhere must move this window's check
    // mark too. setChecked() does not emit triggered(), so this cannot set the skin again in a
    // loop.
    connect(skin, &HostSkin::skinChanged, this,
            [skin, light, dark] { (skin->isDarkSkin() ? dark : light)->setChecked(true); });
    view->addSeparator();
    QAction* reload = view->addAction(tr("Re&load Page"));
    // The keys are sx's everywhere, dialogs included (SxPageReloader takes them); the menu only
    // shows them.
    reload->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    reload->setShortcutContext(Qt::WidgetShortcut);
    connect(reload, &QAction::triggered, this, [this] { m_reloader.reloadFocused(); });
    view->addAction(tr("&Reopen Ribbon Tabs"), this, &SxMainWindow::reopenRibbonTabs);
    view->addAction(tr("Show &Task Pane"), this, [this] {
        if (HostTaskPaneContainer* container = taskPaneContainer())
            container->show();
    });

    QMenu* account = menuBar()->addMenu(tr("&Account"));
    account->addAction(tr("&Sign In..."), this, [this] {
        // Set before the login starts, so the account's dialogs belong to the window whose menu
        // was used.
        m_services.account.setDialogParent(this);
        m_services.account.login({});
    });
    account->addAction(tr("Sign &Out"), this, [this] { m_services.account.signOut(); });
}

void SxMainWindow::buildRibbon()
{
    m_ribbon = addToolBar(tr("Ribbon"));
    m_ribbon->setObjectName(QStringLiteral("sxRibbon"));
    m_ribbon->setMovable(false);
    m_ribbon->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* home = new HostCommand(this);
    home->setId(QStringLiteral("CT_home"));
    home->setText(tr("Home"));
    addRibbonTab(home);
    // The app list is read once, while the window is built. An app with the id "notes" gets the
    // command id CT_app_notes.
    for (const QString& appId : m_services.appManager.appIds()) {
        auto* command = new HostCommand(this);
        command->setId(QStringLiteral("CT_app_") + appId);
        command->setText(appId);
        command->setShortHint(tr("The %1 app").arg(appId));
        // The id is captured by value, because the loop's reference is gone by the time the tab is
        // clicked. The app runs through the manager, whose appStarted signal then brings the
        // status message.
        connect(command, &HostCommand::triggered, this,
                [this, appId] { m_services.appManager.run(appId, {}, {}, 0); });
        addRibbonTab(command);
    }
}

void SxMainWindow::addRibbonTab(HostCommand* command)
{
    // Set before the event filter is installed, so a new tab is not logged as opened and its
    // button is not updated before it exists.
    command->setProperty(kActivateProperty, true);
    command->installEventFilter(this);
    addCommand(command);
    auto* button = new QToolButton(m_ribbon);
    button->setObjectName(command->id());
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, command, &HostCommand::trigger);
    // The command is the sender, so the connection ends with it and the lambda never runs on a
    // deleted command.
    connect(command, &HostCommand::changed, this, [this, command] { updateRibbonTab(command); });
    m_ribbon->addWidget(button);
    m_ribbonCommands.append(command);
    // Ids must be unique within a window: a second command with the same id would take over this
    // entry, and later updates of the first would go to the wrong button.
    m_ribbonButtons.insert(command->id(), button);
    updateRibbonTab(command);
}

void SxMainWindow::updateRibbonTab(HostCommand* command)
{
    QToolButton* button = m_ribbonButtons.value(command->id());
    if (!button)
        return;
    button->setText(command->text());
    button->setToolTip(command->shortHint());
    button->setEnabled(command->isEnabled());
    // A tab needs both the property and the command's own visibility, so reopening the tabs does
    // not reveal a command that is hidden for another reason.
    const bool open = command->property(kActivateProperty).toBool();
    // A toolbar shows its widgets through their actions.
    for (QAction* action : m_ribbon->actions()) {
        if (m_ribbon->widgetForAction(action) == button)
            action->setVisible(open && command->isVisible());
    }
}

bool SxMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event after the property has its new value, so reading it back gives the new
    // state. Other properties and other objects pass through untouched.
    if (event->type() == QEvent::DynamicPropertyChange) {
        auto* change = static_cast<QDynamicPropertyChangeEvent*>(event);
        auto* command = qobject_cast<HostCommand*>(watched);
        if (command && change->propertyName() == kActivateProperty) {
            updateRibbonTab(command);
            const bool open = command->property(kActivateProperty).toBool();
            qCInfo(lcSxWindow).noquote()
                << "ribbon tab" << command->id() << (open ? "opened" : "closed");
            if (!open)
                showStatus(tr("Closed the ribbon tab %1").arg(command->text()));
        }
    }
    return HostMainWindow::eventFilter(watched, event);
}

void SxMainWindow::reopenRibbonTabs()
{
    // Commands are held by guarded pointers, so one deleted meanwhile is skipped. For a tab
    // already open the value does not change, so Qt sends no event and nothing is logged.
    for (const QPointer<HostCommand>& command : m_ribbonCommands) {
        if (command)
            command->setProperty(kActivateProperty, true);
    }
}

QToolButton* SxMainWindow::ribbonButton(const QString& commandId) const
{
    // An unknown id gives null.
    return m_ribbonButtons.value(commandId);
}

void SxMainWindow::buildCentralArea(SxBrowsersGroup* startGroup)
{
    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_sheet = new SxSheetModel(m_workbook.get(), 0, this);
    m_grid = new QTableView(splitter);
    m_grid->setObjectName(QStringLiteral("sxSheetGrid"));
    m_grid->setModel(m_sheet);
    m_grid->horizontalHeader()->setDefaultSectionSize(int(HostStyle::scale(90)));
    m_grid->verticalHeader()->setDefaultSectionSize(int(HostStyle::scale(24)));
    // The selection model exists only once the grid has its model, so this follows setModel().
    // Setting another model later would bring a new selection model without this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SxMainWindow::followCurrentCell);
    // This already runs followCurrentCell(), at a time when the status bar label has not been
    // made, which is why that method checks for it.
    m_grid->setCurrentIndex(m_sheet->index(0, 0));

    m_startView = new QWebEngineView(splitter);
    m_startView->setObjectName(QStringLiteral("sxStartPage"));
    SxPageReloader::excludeView(m_startView);
    // No parent is passed to the page; the window's destructor ends it through retire().
    m_startPage = new SxWebPage(&m_services.jsCore, startGroup);
    m_startPage->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    m_startPage->setZoomFactor(HostStyle::scaleFactor());
    m_startView->setPage(m_startPage);
    connect(m_startPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // After a failed load the flag stays false and the queue is kept, so the scripts run after
        // the next load that succeeds.
        m_startLoaded = ok;
        if (!ok)
            return;
        // The queue is emptied before the scripts run, so each runs once and a later reload of the
        // page does not repeat them.
        const QStringList scripts = std::exchange(m_startScripts, {});
        for (const QString& script : scripts)
            m_startPage->runJavaScript(script);
    });
    splitter->addWidget(m_grid);
    splitter->addWidget(m_startView);
    // Extra height is shared 3 to 1: a window that grows by 400 gives about 300 to the grid and
    // 100 to the start page.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({int(HostStyle::scale(560)), int(HostStyle::scale(150))});
    setCentralWidget(splitter);
}

void SxMainWindow::loadStartPage(const QString& url)
{
    // Cleared before the load begins, so scripts passed from now on wait for the new page instead
    // of running in the old one.
    m_startLoaded = false;
    m_startPage->load(QUrl(url.isEmpty() ? kBuiltInStartPage : url));
}

void SxMainWindow::runInStartPage(const QString& script)
{
    if (m_startLoaded && m_startPage)
        m_startPage->runJavaScript(script);
    else
        m_startScripts.append(script);
}

bool SxMainWindow::loadCsv(const QString& path, QString* error)
{
    QString text;
    if (!SxCsvReader::readFile(path, &text, error))
        return false;
    QString reason;
    // A negative result means the text was refused. The model's reason knows nothing of the file,
    // so the path is put in front, as in "data.csv: reason".
    if (m_sheet->loadCsv(text, &reason) < 0) {
        *error = tr("%1: %2").arg(path, reason);
        return false;
    }
    // Going to the first cell emits no change when it is current already, so the position is also
    // written directly.
    m_grid->setCurrentIndex(m_sheet->index(0, 0));
    followCurrentCell();
    return true;
}

void SxMainWindow::followCurrentCell()
{
    // Without a valid selection the first cell counts as current, so the workbook always gets a
    // usable position. Rows count from 0 in the model and from 1 in the label: row 4 shows as 5.
    const QModelIndex current = m_grid ? m_grid->currentIndex() : QModelIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    m_workbook->setCurrentCell(row, column);
    if (m_cellLabel)
        m_cellLabel->setText(SxSheetModel::columnName(column) + QString::number(row + 1));
}

void SxMainWindow::showStatus(const QString& text)
{
    statusBar()->showMessage(text, 8000);
}

bool SxMainWindow::event(QEvent* event)
{
    // SxHost listens to this signal to make the window current; the event still goes on to the
    // base class.
    if (event->type() == QEvent::WindowActivate)
        emit activated(this);
    return HostMainWindow::event(event);
}

QSize SxMainWindow::initialSize() const
{
    const QSize wanted(int(HostStyle::scale(1280)), int(HostStyle::scale(800)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // Never larger than the screen, whatever the scale: a frame that large cannot be moved.
    const QSize room = screen->availableGeometry().size() * 0.95;
    // Width and height are limited separately. Where 1280 by 800 is wanted and 1366 by 728 is
    // available, the room is 1298 by 692 and the window opens at 1280 by 692.
    return wanted.boundedTo(room);
}

void SxMainWindow::applySkin()
{
    const bool dark = m_services.skin.isDarkSkin();
    if (m_dockTitleBar)
        m_dockTitleBar->setDark(dark);
    if (m_startPage)
        m_startPage->setBackgroundColor(dark ? QColor(0x20, 0x21, 0x24) : Qt::white);
    if (m_ribbon) {
        // Each call replaces the whole style sheet, so nothing of the other skin is left. The
        // light background is the light accent of SxApplication::colorByName().
        m_ribbon->setStyleSheet(dark
                                    ? QStringLiteral("QToolBar{background:#1f3b2d;}"
                                                     "QToolButton{color:#e8f5ee;padding:4px 10px;}")
                                    : QStringLiteral("QToolBar{background:#1d6f42;}"
                                                     "QToolButton{color:white;padding:4px 10px;}"));
    }
}
