#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class HostCommand;
class HostTaskPaneContainer;

// A main window of the host application with its command collection.
class SXSDK_EXPORT HostMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HostMainWindow(QWidget* parent = nullptr);
    ~HostMainWindow() override;

    // Null when the window has no task pane container.
    virtual HostTaskPaneContainer* taskPaneContainer() const;
    // Docks `container` on the right as the window's task pane container (null: none).
    void setTaskPaneContainer(HostTaskPaneContainer* container);

    // Commands are found by id; a destroyed command leaves the collection by itself.
    void addCommand(HostCommand* command);
    HostCommand* command(const QString& id) const;
    QList<HostCommand*> commands() const;

private:
    QHash<QString, QPointer<HostCommand>> m_commands;
    QPointer<HostTaskPaneContainer> m_taskPaneContainer;
};
