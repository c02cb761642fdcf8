/*
 * Turns a failed or lost serial port into words that a user can act on. openFailureReason opens
 * the device a second time and sorts by errno: a denied open goes to permissionDeniedReason, a
 * busy one to portHeldReason, and one that succeeds leaves the lock file or the library's own text
 * as the answer. The reasons worded here are fragments without a capital or full stop, because
 * PortFailure::message puts the port before them and the stop after.
 */
#include "serial/PortFailure.h"

#include "serial/PortHolders.h"
#include "serial/PortLockFile.h"
#include "serial/SystemNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString PortFailure::message() const {
    // With a device this reads "COM3 (/dev/ttyUSB0): ..."; without one the brackets go too.
    const QString where =
        devicePath.isEmpty() ? portName : QStringLiteral("%1 (%2)").arg(portName, devicePath);
    return QStringLiteral("%1: %2.").arg(where, reason);
}

QString PortFailure::lostMessage() const {
    return lostText() + QStringLiteral(" Plug it back in and choose Connect.");
}

QString PortFailure::lostText() const {
    return QStringLiteral("%1 (%2) was disconnected.").arg(portName, devicePath);
}

QString portInUseReason() { return QStringLiteral("the port is in use by another program"); }

QString portLeftMarkedReason() {
    return QStringLiteral("the port is still marked in use by a program that has ended; restart "
                          "the program at the other end of the pseudo-terminal to free it");
}

namespace {

QString inUseBy(const QStringList& programs) {
    return QStringLiteral("%1: %2").arg(portInUseReason(), programs.join(u", "));
}

QString programName(qint64 pid, const QString& command) {
    return command.isEmpty() ? QStringLiteral("PID %1").arg(pid)
                             : QStringLiteral("%1 (PID %2)").arg(command).arg(pid);
}

// A lock file refused the open: whose it is, and whether its program still runs.
QString lockFileReason(const QString& devicePath) {
    const auto lock = PortLockFile::of(devicePath);
    // No lock file that names a pid could be read, perhaps because it has gone since, so only the
    // general words are left.
    if (!lock)
        return portInUseReason();
    if (!lock->programHasEnded())
        return inUseBy({programName(lock->pid, processCommand(lock->pid))});
    const QString owner = userName(lock->owner);
    const QString mayRemove = lock->owner == 0 ? QStringLiteral("only root")
                                               : QStringLiteral("only %1 or root").arg(owner);
    return QStringLiteral("the port's lock file %1, of the user %2, was left by process %3, a "
                          "program that has ended; %4 may remove it (sudo rm %1)")
        .arg(lock->path, owner)
        .arg(lock->pid)
        .arg(mayRemove);
}

// The effective group is compared on its own because getgroups need not list it.
bool isInGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    // The first call, with size 0, only counts the groups; a failure's -1 is raised to 0, so that
    // it cannot become a huge vector size.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(int(groups.size()), groups.data()) < 0)
        return false;
    return std::ranges::find(groups, gid) != groups.end();
}

// Joining the device's group mends only a device that its group may use, and
// one of your own needs its mode mended instead: the advice follows the device.
QString permissionDeniedReason(const QByteArray& path) {
    struct stat device {};
    if (::stat(path.constData(), &device) != 0)
        return QStringLiteral("permission denied");
    // The mask drops the file type and keeps the mode: 020660 becomes "0660", four octal digits
    // with leading zeros.
    const QString mode = QStringLiteral("%1").arg(device.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // For the owner the kernel looks at the owner bits alone, so this case comes before the
    // group's: membership would change nothing.
    if (device.st_uid == ::geteuid())
        return QStringLiteral("permission denied: the device is yours, but its mode %1 does not "
                              "let you read and write it (chmod u+rw %2)")
            .arg(mode, QFile::decodeName(path));
    // Both bits are needed, since the port is opened for reading and writing: 0660 can lead to the
    // group advice, 0640 goes to the general words below.
    constexpr mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    if ((device.st_mode & groupReadWrite) == groupReadWrite && !isInGroup(device.st_gid)) {
        const QString name = groupName(device.st_gid);
        return QStringLiteral("permission denied; add yourself to the \"%1\" group "
                              "(sudo usermod -aG %1 $USER) and log in again")
            .arg(name);
    }
    return QStringLiteral("permission denied: the device belongs to %1 and the group %2, and its "
                          "mode %3 does not let you read and write it")
        .arg(userName(device.st_uid), groupName(device.st_gid), mode);
}

} // namespace

QString portHeldReason(const QString& devicePath) {
    QStringList programs;
    for (const HoldingProcess& holder : portHolders(devicePath))
        programs += programName(holder.pid, holder.command);
    if (!programs.isEmpty())
        return inUseBy(programs);
    // A real port's mark goes with its last descriptor: one of a program this
    // user may not look into holds it.
    return isPseudoTerminal(devicePath) ? portLeftMarkedReason() : portInUseReason();
}

QString openFailureReason(const QString& devicePath, bool lockRefused,
                          const QString& libraryReason) {
    // Try the device ourselves: errno says what the library's message does not.
    const QByteArray path = QFile::encodeName(devicePath);
    // O_RDWR asks for both rights at once, O_NONBLOCK keeps the open from waiting for a carrier,
    // and O_NOCTTY keeps the port from becoming this program's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        // The device itself opens, so the refusal came from elsewhere; lockRefused counts only
        // here, and a device error goes before it.
        if (lockRefused)
            return lockFileReason(devicePath);
        return libraryReason;
    }
    switch (errno) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("the device was not found (is it plugged in?)");
    case EACCES:
    case EPERM:
        return permissionDeniedReason(path);
    case EBUSY:
        return portHeldReason(devicePath);
    default:
        return QString::fromLocal8Bit(std::strerror(errno));
    }
}

QString lostReason(int fd, QSerialPort::SerialPortError error) {
    pollfd port{fd, POLLIN | POLLOUT, 0};
    // poll reports POLLHUP unasked, and the timeout 0 makes it return at once. A healthy port
    // ready for writing gives 1 too, so the bit is tested as well.
    if (::poll(&port, 1, 0) == 1 && (port.revents & POLLHUP) != 0)
        return QStringLiteral("the device hung up: it was unplugged, or the program at the "
                              "other end of its pseudo-terminal closed it");
    switch (error) {
    case QSerialPort::ReadError:
        return QStringLiteral("the device stopped answering reads");
    case QSerialPort::WriteError:
        return QStringLiteral("the device stopped taking writes");
    default:
        return QStringLiteral("the system stopped giving access to the device");
    }
}

QString unsentReason(qint64 taken, qint64 given, const QString& libraryReason) {
    // Zero is no refusal: it reads "took only 0 of the 64 bytes to send".
    if (taken < 0)
        return QStringLiteral("the port refused the bytes to send (%1)").arg(libraryReason);
    return QStringLiteral("the port took only %1 of the %2 bytes to send").arg(taken).arg(given);
}
