/*
 * Keeps guarded pointers to the window's commands, keyed by id, and to its task pane container.
 */
#include "host/taskpane/HostMainWindow.h"

#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostTaskPaneContainer.h"

HostMainWindow::HostMainWindow(QWidget* parent)
    : QMainWindow(parent)
{}

HostMainWindow::~HostMainWindow() = default;

HostTaskPaneContainer* HostMainWindow::taskPaneContainer() const
{
    return m_taskPaneContainer.data();
}

void HostMainWindow::setTaskPaneContainer(HostTaskPaneContainer* container)
{
    m_taskPaneContainer = container;
    if (container)
        addDockWidget(Qt::RightDockWidgetArea, container);
}

void HostMainWindow::addCommand(HostCommand* command)
{
    // Null and empty ids are ignored. A second command with the same id takes the place of the
    // first.
    if (command && !command->id().isEmpty())
        m_commands.insert(command->id(), command);
}

HostCommand* HostMainWindow::command(const QString& id) const
{
    return m_commands.value(id).data();
}

QList<HostCommand*> HostMainWindow::commands() const
{
    QList<HostCommand*> live;
    // A destroyed command leaves a null entry in the hash, which is skipped here; the order of the
    // result is unspecified.
    for (const QPointer<HostCommand>& command : m_commands) {
        if (command)
            live.append(command.data());
    }
    return live;
}
