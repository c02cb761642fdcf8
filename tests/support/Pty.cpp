/*
 * Plays a serial device on the master side of a raw pty pair. The master is non-blocking, and a
 * socket notifier drains it into the received bytes whenever the event loop runs. The slave stays
 * open here too, so its modes, exclusive mark and unread count can be asked whether or not the
 * program has it open.
 */
#include "support/Pty.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

Pty::Pty() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        qFatal("openpty failed: %s", strerror(errno));
    m_slavePath = QString::fromLocal8Bit(name);
    // Without raw mode the line discipline would echo the device's bytes back and translate line
    // ends.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &Pty::readMaster);
}

Pty::~Pty() {
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

// Retries at once while the pty is full, without running the event loop, so the slave must be read
// from outside this thread for a large write to end.
void Pty::write(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(m_master, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            qFatal("pty write failed: %s", strerror(errno));
    }
}

// A full pty gives 0 rather than an error.
qsizetype Pty::offer(QByteArrayView bytes) {
    const auto n = ::write(m_master, bytes.data(), size_t(bytes.size()));
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        qFatal("pty write failed: %s", strerror(errno));
    return std::max<qsizetype>(n, 0);
}

void Pty::waitWritable(int timeoutMs) const {
    pollfd writable{m_master, POLLOUT, 0};
    ::poll(&writable, 1, timeoutMs);
}

void Pty::closeMaster() {
    if (m_master < 0)
        return;
    // The notifier goes before the descriptor it watches; the -1 below makes a second call, such
    // as the destructor's, do nothing.
    m_notifier.reset();
    ::close(m_master);
    m_master = -1;
}

termios Pty::slaveTermios() const {
    termios t{};
    ::tcgetattr(m_slave, &t);
    return t;
}

void Pty::readMaster() {
    char buffer[4096];
    for (;;) {
        const auto n = ::read(m_master, buffer, sizeof buffer);
        // An empty pty ends the loop with EAGAIN, since the master does not block.
        if (n <= 0)
            return;
        m_received.append(buffer, n);
    }
}

bool Pty::isExclusive() const {
    int exclusive = 0;
    return ::ioctl(m_slave, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

void Pty::clearExclusive() { ::ioctl(m_slave, TIOCNXCL); }

// The count is the line discipline's alone: bytes just written may still be on
// their way to it, in the kernel's worker, and count as read. A poll waits for
// that worker first.
int Pty::unreadByTheProgram() const {
    pollfd slave{m_slave, POLLIN, 0};
    ::poll(&slave, 1, 0);
    int waiting = 0;
    return ::ioctl(m_slave, FIONREAD, &waiting) == 0 ? waiting : -1;
}
