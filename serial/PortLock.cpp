#include "serial/PortLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool isLockedByAnotherProgram(const QString& devicePath) {
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Opening the port itself will tell why the device cannot be opened.
    if (fd < 0)
        return false;
    const bool locked = !lockOpenPort(fd);
    ::close(fd);
    return locked;
}

bool lockOpenPort(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }
