/*
 * Forks a child that opens a port, takes the holds asked for and reports over one pipe, then
 * blocks on a second pipe until released. The constructor waits for that one-byte report, so the
 * outcome is settled when it returns. The free functions probe a device through short-lived
 * descriptors of their own, or drop root for the whole process.
 */
#include "PortHolder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

} // namespace

PortHolder::PortHolder(const QString& path, int holds) {
    const QByteArray device = QFile::encodeName(path);
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // Closes the gaps around the two pipe ends still needed: with ends 5 and 8, the ranges are
        // 3 to 4, 6 to 7, and 9 upwards.
        const auto [low, high] = std::minmax(ready[1], release[0]);
        ::close_range(3, unsigned(low) - 1, 0);
        ::close_range(unsigned(low) + 1, unsigned(high) - 1, 0);
        ::close_range(unsigned(high) + 1, ~0U, 0);
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
        bool held = fd >= 0;
        if (held && (holds & Exclusive))
            held = ::ioctl(fd, TIOCEXCL) == 0;
        if (held && (holds & Locked))
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const char answer = held ? 1 : 0;
        [[maybe_unused]] auto written = ::write(ready[1], &answer, 1);
        char byte = 0;
        // The parent never writes a byte; closing its end gives end of file here, and that is the
        // signal to let go.
        [[maybe_unused]] auto read = ::read(release[0], &byte, 1);
        ::ioctl(fd, TIOCNXCL);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char held = 0;
    // A child that dies before answering also gives end of file, which counts as not holding.
    m_holding = ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
}

PortHolder::~PortHolder() { letGo(); }

void PortHolder::letGo() {
    if (m_pid <= 0)
        return;
    ::close(m_release);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_holding = false;
}

void PortHolder::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::close(m_release);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_holding = false;
}

bool isMarkedExclusive(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int exclusive = 0;
    const bool marked = fd >= 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    if (fd >= 0)
        ::close(fd);
    return marked;
}

bool lockIsFree(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // A lock won here goes again with the close below, so the probe leaves the port as it was.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

QString becomeAUserWithoutRights() {
    if (::geteuid() != 0)
        return {};
    // The user changes last: once root is gone, the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
        return QStringLiteral("running as root, and cannot become the user nobody (%1): %2")
            .arg(nobody)
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    // A changed user makes the process undumpable, and the leak checker must still trace it.
    ::prctl(PR_SET_DUMPABLE, 1);
    return {};
}
