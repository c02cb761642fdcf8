#include "serial/PortLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool isLockedByAnotherProgram(const QString& devicePath) {
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Opening the port itself will tell why the device cannot be opened.
    if (fd < 0)
        return false;
    // Root's open passes a port held exclusively, but the flag still tells.
    int exclusive = 0;
    const bool held =
        (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) || !lockOpenPort(fd);
    ::close(fd);
    return held;
}

bool lockOpenPort(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }
