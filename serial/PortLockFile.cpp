/*
 * Finds the lock file of a serial device, reads the pid in it and tests whether that program still
 * runs. removeIfProgramEnded goes through pathFor, of and programHasEnded in that order, and a
 * failure or doubt at any of them leaves the file alone.
 */
#include "serial/PortLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

// Where the serial library looks, in its order: the first folder it may read
// that holds the file or that it may write to.
QString PortLockFile::pathFor(const QString& devicePath) {
    // "/dev/ttyUSB0" gives "/LCK..ttyUSB0", and "/dev/pts/3" gives "/LCK..pts_3".
    QString name = devicePath.startsWith(u"/dev/") ? devicePath.mid(5) : devicePath;
    name.replace(u'/', u'_');
    name.prepend(u"/LCK..");
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                                  QStringLiteral("/var/spool/locks"),
                                  QStringLiteral("/var/spool/uucp"), QDir::tempPath()}) {
        const QFileInfo info(folder);
        const QString path = folder + name;
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return {};
}

std::optional<PortLockFile> PortLockFile::of(const QString& devicePath) {
    const QString path = pathFor(devicePath);
    QFile file(path);
    struct stat status {};
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    // simplified strips an older program's padding; a first word that is no number gives 0 and is
    // rejected below.
    const qint64 pid = file.readLine().simplified().split(' ').value(0).toLongLong();
    if (pid <= 0)
        return std::nullopt;
    file.readLine();
    const QByteArray machine = file.readLine().trimmed();
    return PortLockFile{path, pid, status.st_uid,
                        machine.isEmpty() || machine == QSysInfo::machineHostName().toLocal8Bit()};
}

bool PortLockFile::programHasEnded() const {
    // Signal 0 sends nothing and only checks the pid. A refusal, EPERM, means that the program
    // runs under another user, so ESRCH alone counts as ended.
    return onThisMachine && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool PortLockFile::removeIfProgramEnded(const QString& devicePath) {
    const auto lock = of(devicePath);
    return lock && lock->programHasEnded() && QFile::remove(lock->path);
}
