#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The Unix sockets that processes listen on, as Linux's /proc shows them.
class SxUnixSockets
{
public:
    // The paths under `prefix` that a process of process group `group` listens on: what a
    // process that may be killed leaves behind, since only a clean end removes its socket.
    static QStringList listenedOnByGroup(pid_t group, const QString& prefix);
};
