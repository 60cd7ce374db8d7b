#pragma once

// Figures of a running process, read from /proc: a field of its status file (VmRSS, VmHWM, ...)
// in KiB, and the number of descriptors it holds open. pid 0 is this process. -1 when unreadable.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline QString procPath(qint64 pid)
{
    return pid == 0 ? QStringLiteral("/proc/self") : QStringLiteral("/proc/%1").arg(pid);
}

inline qint64 procStatusKiB(const char *field, qint64 pid = 0)
{
    QFile status(procPath(pid) + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline int procOpenDescriptors(qint64 pid = 0)
{
    const QDir fds(procPath(pid) + QStringLiteral("/fd"));
    return fds.exists() ? int(fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()) : -1;
}
