/*
 * Finds listening sockets by joining two views in /proc. The fd links of the group's processes
 * give the inodes they hold open, and /proc/net/unix gives the flags, inode and path of each
 * socket. A path is returned when its socket is listening, its inode is held by the group and it
 * starts with the prefix. Processes that cannot be read are skipped.
 */
#include "SxUnixSockets.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace {

constexpr quint32 kListening = 0x00010000; // __SO_ACCEPTCON in /proc/net/unix's Flags

pid_t groupOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state parent group ...": the name may hold spaces and parentheses.
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    // Skipping ") " leaves state, parent and group in front: "12 (a b) S 1 34 0" gives rest[2] =
    // 34.
    const QList<QByteArray> rest = text.mid(close + 2).split(' ');
    return close < 0 || rest.size() < 3 ? -1 : pid_t(rest[2].toInt());
}

// The inodes of the sockets that the processes of `group` hold open.
QSet<QString> socketsOfGroup(pid_t group)
{
    QSet<QString> inodes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        bool number = false;
        pid.toInt(&number);
        if (!number || groupOf(pid) != group)
            continue;
        const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
        // QDir::System is needed because links such as "socket:[123]" point to no existing file
        // and would otherwise be left out.
        for (const QString& fd : QDir(folder).entryList(QDir::Files | QDir::System)) {
            char target[64];
            const ssize_t size =
                ::readlink(QFile::encodeName(folder + fd).constData(), target, sizeof target);
            // readlink writes no terminating null, so the length must come from its result; a
            // failure gives an empty link.
            const QByteArray link(target, size > 0 ? int(size) : 0);
            // For "socket:[12345]", 14 characters long, this skips 8 and keeps 14 - 9 = 5:
            // "12345".
            if (link.startsWith("socket:[") && link.endsWith(']'))
                inodes.insert(QString::fromLatin1(link.mid(8, link.size() - 9)));
        }
    }
    return inodes;
}

} // namespace

QStringList SxUnixSockets::listenedOnByGroup(pid_t group, const QString& prefix)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    // Refusing groups below 1 also keeps groupOf's -1 for an unreadable process from matching.
    if (group <= 0 || !table.open(QIODevice::ReadOnly))
        return {};
    const QSet<QString> held = socketsOfGroup(group);
    QStringList paths;
    table.readLine(); // "Num RefCount Protocol Flags Type St Inode Path"
    while (!table.atEnd()) {
        const QString line = QString::fromLocal8Bit(table.readLine()).simplified();
        const QStringList fields = line.split(QLatin1Char(' '));
        // A socket without a path has only seven fields.
        if (fields.size() < 8)
            continue;
        bool parsed = false;
        const quint32 flags = fields[3].toUInt(&parsed, 16);
        // Takes everything from the eighth field on, so a space in the path does not cut it short.
        const QString path = line.section(QLatin1Char(' '), 7);
        if (parsed && (flags & kListening) && held.contains(fields[6]) && path.startsWith(prefix))
            paths << path;
    }
    return paths;
}
