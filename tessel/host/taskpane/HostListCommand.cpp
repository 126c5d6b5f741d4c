/*
 * Keeps an ordered list of guarded pointers to commands. append() ties each entry to its command's
 * destroyed signal, and remove() or that signal takes the entry out again; commandsChanged()
 * follows once the list is up to date.
 */
#include "host/taskpane/HostListCommand.h"

HostListCommand::HostListCommand(QObject* parent)
    : HostCommand(parent)
{}

HostListCommand::~HostListCommand()
{
    for (const QPointer<HostCommand>& command : qAsConst(m_commands)) {
        if (command)
            disconnect(command, nullptr, this, nullptr);
    }
}

void HostListCommand::append(HostCommand* command)
{
    if (!command || command == this || contains(command))
        return;
    m_commands.append(command);
    connect(command, &QObject::destroyed, this, &HostListCommand::onCommandDestroyed);
    emit commandsChanged();
}

void HostListCommand::remove(HostCommand* command)
{
    if (!command || !contains(command))
        return;
    m_commands.removeAll(command);
    // With the connection cut, a later destruction of the command does not reach
    // onCommandDestroyed() and causes no second commandsChanged().
    disconnect(command, nullptr, this, nullptr);
    emit commandsChanged();
}

bool HostListCommand::contains(const HostCommand* command) const
{
    if (!command)
        return false;
    for (const QPointer<HostCommand>& listed : m_commands) {
        if (listed.data() == command)
            return true;
    }
    return false;
}

QList<HostCommand*> HostListCommand::commands() const
{
    // The result is a copy, so a caller may iterate over it while the list itself changes.
    QList<HostCommand*> live;
    for (const QPointer<HostCommand>& command : m_commands) {
        if (command)
            live.append(command.data());
    }
    return live;
}

void HostListCommand::onCommandDestroyed()
{
    // The guarded pointer of the destroyed command is already null here.
    m_commands.removeAll(QPointer<HostCommand>());
    emit commandsChanged();
}
