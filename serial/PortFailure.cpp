#include "serial/PortFailure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString PortFailure::message() const {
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

QString openFailureReason(const QString& devicePath, bool lockRefused,
                          const QString& libraryReason) {
    // Try the device ourselves: errno says what the library's message does not.
    const QByteArray path = devicePath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        if (lockRefused)
            return portInUseReason();
        return libraryReason;
    }
    switch (errno) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("the device was not found (is it plugged in?)");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied; add yourself to the \"dialout\" group "
                              "(sudo usermod -aG dialout $USER) and log in again");
    case EBUSY:
        return portInUseReason();
    default:
        return QString::fromLocal8Bit(std::strerror(errno));
    }
}
