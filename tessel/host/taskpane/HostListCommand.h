#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/taskpane/HostCommand.h"

#include <QList>
#include <QPointer>

// A command that stands for an ordered list of commands, such as the pane list of a task pane
// container. The list does not own its commands; a destroyed command leaves it by itself.
class SXSDK_EXPORT HostListCommand : public HostCommand
{
    Q_OBJECT

public:
    explicit HostListCommand(QObject* parent = nullptr);
    ~HostListCommand() override;

    // Appends `command` at the end; null and commands already listed are ignored.
    void append(HostCommand* command);
    void remove(HostCommand* command);
    bool contains(const HostCommand* command) const;
    // The live commands in list order.
    QList<HostCommand*> commands() const;

signals:
    void commandsChanged();

private:
    void onCommandDestroyed();

    QList<QPointer<HostCommand>> m_commands;
};
