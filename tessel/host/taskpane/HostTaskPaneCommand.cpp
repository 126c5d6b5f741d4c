/*
 * Connects a pane command to the container that holds it: trigger() has the container show the
 * pane, then the base class announces the trigger. The hooks for the menu, the content widget and
 * the activation are empty defaults for subclasses to override.
 */
#include "host/taskpane/HostTaskPaneCommand.h"

#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPaneContainer.h"

HostTaskPaneCommand::HostTaskPaneCommand(QObject* parent, HostMainWindow* hostWindow)
    : HostCommand(parent)
    , m_hostWindow(hostWindow)
{}

HostTaskPaneCommand::~HostTaskPaneCommand() = default;

HostMainWindow* HostTaskPaneCommand::hostWindow() const
{
    return m_hostWindow.data();
}

HostTaskPaneContainer* HostTaskPaneCommand::container() const
{
    return m_container.data();
}

void HostTaskPaneCommand::restoreDefaultVisibility()
{
    setVisible(m_defaultVisible);
}

void HostTaskPaneCommand::paneActivated() {}

QMenu* HostTaskPaneCommand::buttonMenu()
{
    return nullptr;
}

QWidget* HostTaskPaneCommand::requestWidget(QWidget*)
{
    return nullptr;
}

void HostTaskPaneCommand::trigger()
{
    QPointer<HostTaskPaneCommand> self(this);
    // A command without a container skips this step and still emits triggered().
    if (m_container)
        m_container->showItem(this);
    // Showing the pane runs the command's own hooks, which may end it.
    if (self)
        HostCommand::trigger();
}

void HostTaskPaneCommand::setContainer(HostTaskPaneContainer* container)
{
    m_container = container;
}
