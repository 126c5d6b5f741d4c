#pragma once

#include "host/taskpane/HostTaskPaneCommand.h"

#include <QIcon>
#include <QPointer>

class HostMainWindow;

namespace tessel {

class KTaskPaneWidget;

// The add-in's pane in a main window's task pane container: its button follows the skin, a click
// is reported as a usage event, and the content widget is handed to the host when it asks.
class KTaskPaneCommand : public HostTaskPaneCommand
{
    Q_OBJECT

public:
    // The task pane type the container knows the add-in's pane by.
    static constexpr int paneType = 24610;

    KTaskPaneCommand(HostMainWindow* parent, HostMainWindow* hostObject);
    // Announces `aboutToClose` while still whole; the content widget stays with its parent.
    ~KTaskPaneCommand() override;

    void paneActivated() override;
    QMenu* buttonMenu() override;
    void trigger() override;
    QWidget* requestWidget(QWidget* parent) override;

    // The pane's content, or null once it was destroyed.
    KTaskPaneWidget* taskPaneWidget() const;

signals:
    void aboutToClose(HostMainWindow* mainWindow);

private slots:
    void onSkinChanged();

private:
    QPointer<KTaskPaneWidget> m_taskPaneWidget;
    HostMainWindow* m_mainWindow = nullptr;
    QIcon m_lightIcon;
    QIcon m_darkIcon;
};

} // namespace tessel
