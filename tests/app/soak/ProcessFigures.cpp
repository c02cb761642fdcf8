/*
 * Reads a process's descriptors, threads and memory from its folder under /proc, afresh on each
 * call; a process that has gone gives no descriptors and -1 for the other figures.
 */
#include "ProcessFigures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
QDir descriptorFolder(const QString& process) {
    return QDir(QStringLiteral("/proc/%1/fd").arg(process));
}

// QDir::System keeps the links whose target is no path, such as those of sockets and pipes, which
// QDir would leave out as broken.
QStringList descriptorNames(const QDir& folder) {
    return folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// A figure of the process's status file, such as "VmRSS"; -1 when it cannot be read.
qint64 statusFigure(const QString& process, QByteArrayView field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon must follow at once, so that a longer field name does not match. "VmRSS:
        // 5120 kB" gives 5120.
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.sliced(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
} // namespace

int openDescriptorCount(const QString& process) {
    return int(descriptorNames(descriptorFolder(process)).size());
}

QStringList openDescriptorTargets(const QString& process) {
    static const QRegularExpression numberedKind(QStringLiteral("^(pipe|socket):\\[\\d+\\]$"));
    const QDir folder = descriptorFolder(process);
    QStringList targets;
    for (const QString& fd : descriptorNames(folder)) {
        // A target that is no path comes back as if relative to the folder.
        QString target = QFile::symLinkTarget(folder.filePath(fd)).remove(folder.path() + u'/');
        // The number differs from one pipe or socket to the next, so "socket:[4711]" becomes
        // "socket". A descriptor closed since the listing leaves an empty entry.
        targets << target.replace(numberedKind, QStringLiteral("\\1"));
    }
    targets.sort();
    return targets;
}

qint64 residentKiB(const QString& process) { return statusFigure(process, "VmRSS"); }

int threadCount(const QString& process) { return int(statusFigure(process, "Threads")); }
