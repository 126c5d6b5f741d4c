#pragma once

#include "host/taskpane/HostMainWindow.h"

#include "js/SxWebPage.h"
#include "sheet/SxSheetModel.h"

#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include <memory>

class HostCommand;
class QLabel;
class QTableView;
class QToolBar;
class QToolButton;
class QWebEngineView;
class SxBrowsersGroup;
class SxDockTitleBar;
class SxPageReloader;
class SxSheetModel;
class SxWebPage;
struct SxServices;
class SxWorkbookModel;

// A main window of sx: the ribbon strip with a tab per app of the profile, the sheet grid of its
// workbook, the start page (whose group carries the extension) and the task pane container.
// The services, the reloader and the group outlive every window.
class SxMainWindow final : public HostMainWindow
{
    Q_OBJECT

public:
    SxMainWindow(SxServices& services, SxPageReloader& reloader, SxBrowsersGroup* startGroup,
                 QWidget* parent = nullptr);
    ~SxMainWindow() override;

    SxWorkbookModel& workbook() { return *m_workbook; }
    SxSheetModel* sheet() const { return m_sheet; }
    QTableView* grid() const { return m_grid; }
    QWebEngineView* startView() const { return m_startView; }
    // Loads `url` (empty: the built-in start page) into the start page.
    void loadStartPage(const QString& url);
    // Runs `script` in the start page once it has loaded.
    void runInStartPage(const QString& script);
    bool loadCsv(const QString& path, QString* error);
    // Opens the tabs that pages closed again.
    void reopenRibbonTabs();
    QToolButton* ribbonButton(const QString& commandId) const;
    void showStatus(const QString& text);

signals:
    void activated(SxMainWindow* window);
    // File > New Window: the host opens it.
    void newWindowRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildRibbon();
    void buildCentralArea(SxBrowsersGroup* startGroup);
    void addRibbonTab(HostCommand* command);
    void updateRibbonTab(HostCommand* command);
    void followCurrentCell();
    void applySkin();
    QSize initialSize() const;

    SxServices& m_services;
    SxPageReloader& m_reloader;
    std::unique_ptr<SxWorkbookModel> m_workbook;
    QPointer<SxSheetModel> m_sheet;
    QPointer<QTableView> m_grid;
    QPointer<QToolBar> m_ribbon;
    QPointer<QWebEngineView> m_startView;
    QPointer<SxWebPage> m_startPage;
    SxDockTitleBar* m_dockTitleBar = nullptr;
    QPointer<QLabel> m_cellLabel;
    QList<QPointer<HostCommand>> m_ribbonCommands;
    QHash<QString, QPointer<QToolButton>> m_ribbonButtons;
    QStringList m_startScripts;
    bool m_startLoaded = false;
};
