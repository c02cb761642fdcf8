#include "PortLockFiles.h"

#include <QDir>
#include <QFile>

QStringList lockFilesOf(qint64 pid) {
    QStringList held;
    // Where the serial library puts them: the system's lock folder, else the temporary one.
    for (const QString& folder : {QStringLiteral("/var/lock"), QDir::tempPath()}) {
        const QDir locks(folder);
        for (const QString& name : locks.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
            QFile lock(locks.filePath(name));
            // The file's first line is the pid of the program that holds it.
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
                held.append(lock.fileName());
        }
    }
    return held;
}

int removeLockFilesOf(qint64 pid) {
    int removed = 0;
    for (const QString& path : lockFilesOf(pid))
        if (QFile::remove(path))
            ++removed;
    return removed;
}
