#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class HostMainWindow;

namespace tessel {

class KTaskPaneCommand;

// Keeps one task pane per main window: creates the window's pane command on the first request,
// then retitles, reloads and brings that same pane to the front.
class KTaskPaneManager : public QObject
{
    Q_OBJECT

public:
    static KTaskPaneManager* instance();

    // Shows `url` under `title` in the current main window's pane; nothing without such a window.
    void showTaskPane(const QString& url, const QString& title);
    // The pane command of `mainWindow`, or null.
    KTaskPaneCommand* command(HostMainWindow* mainWindow) const;

private slots:
    void onTaskPaneCmdClose(HostMainWindow* mainWindow);

private:
    KTaskPaneManager();
    ~KTaskPaneManager() override;

    KTaskPaneCommand* createCommand(HostMainWindow* mainWindow);
    void addToContainer(HostMainWindow* mainWindow, KTaskPaneCommand* command);
    void updateTitle(HostMainWindow* mainWindow, KTaskPaneCommand* command, const QString& title);
    void updateUrl(KTaskPaneCommand* command, const QString& url);
    void activatePane(HostMainWindow* mainWindow, KTaskPaneCommand* command);

    // Not owning: each command belongs to its main window and leaves the map as it goes.
    QMap<HostMainWindow*, KTaskPaneCommand*> m_commands;
};

} // namespace tessel
