/*
 * Runs the device's end of a pseudo-terminal from the event loop, without blocking. Incoming bytes
 * go from the master to the received signal, held back by a pacer when the line rate is on.
 * Outgoing bytes wait in an outbox that is drained whenever the master can take more. A separate
 * timer watches the exclusive mark on the slave. An error in reading or writing stops the
 * notifiers and timers before it is reported.
 */
#include "sim/PtyEndpoint.h"

#include "serial/Link.h"
#include "serial/PortHolders.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qsizetype readChunk = 4096;
constexpr std::chrono::milliseconds paceInterval{5};
// How often the exclusive mark is read: a cheap question of the own slave.
constexpr std::chrono::milliseconds markInterval{250};

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1StringView(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

std::chrono::nanoseconds now() { return std::chrono::steady_clock::now().time_since_epoch(); }

bool makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    // glibc takes the speed in baud as well as as a B constant.
    ::cfsetspeed(&settings, speed_t(deviceLink.line.baudRate));
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

Result<std::unique_ptr<PtyEndpoint>> PtyEndpoint::create() {
    // Non-blocking, so that a full or empty pty gives EAGAIN instead of halting the event loop.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return Failed{systemError("cannot open a pseudo-terminal")};
    char name[256] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0
        || ::ptsname_r(master, name, sizeof name) != 0) {
        // The message is built before close(), which may overwrite errno.
        const QString failure = systemError("cannot prepare the pseudo-terminal");
        ::close(master);
        return Failed{failure};
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0 || !makeRaw(slave)) {
        const QString failure = systemError("cannot set up the pseudo-terminal's slave");
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return Failed{failure};
    }
    return std::unique_ptr<PtyEndpoint>(
        new PtyEndpoint(master, slave, QString::fromLocal8Bit(name)));
}

PtyEndpoint::PtyEndpoint(int master, int slave, QString slavePath)
    : m_master(master)
    , m_slave(slave)
    , m_slavePath(std::move(slavePath))
    , m_readNotifier(master, QSocketNotifier::Read)
    , m_writeNotifier(master, QSocketNotifier::Write) {
    // An idle master is writable nearly all the time, so this notifier would fire endlessly with
    // nothing queued.
    m_writeNotifier.setEnabled(false);
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    m_paceTimer.setInterval(paceInterval);
    connect(&m_readNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    connect(&m_writeNotifier, &QSocketNotifier::activated, this, &PtyEndpoint::writeMaster);
    // The timeout reads nothing itself: it lets the notifier fire again, and readMaster() then
    // asks the pacer anew.
    connect(&m_paceTimer, &QTimer::timeout, this, [this] { m_readNotifier.setEnabled(true); });
    m_markTimer.setInterval(markInterval);
    connect(&m_markTimer, &QTimer::timeout, this, &PtyEndpoint::freeLeftMark);
    m_markTimer.start();
}

PtyEndpoint::~PtyEndpoint() {
    // The notifiers are destroyed only after this body, so they are turned off before their
    // descriptor is closed.
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    ::close(m_slave);
    ::close(m_master);
}

void PtyEndpoint::write(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // Nothing is written here. Bytes added while an earlier batch is going out join its end, which
    // keeps their order.
    m_outbox.append(bytes);
    m_writeNotifier.setEnabled(true);
}

// Turning the rate off during a pause leaves the timer running, and its timeout still turns
// reading back on.
void PtyEndpoint::setLineRate(bool enabled) {
    if (enabled)
        m_pacer.emplace(now());
    else
        m_pacer.reset();
}

void PtyEndpoint::readMaster() {
    qint64 limit = readChunk;
    if (m_pacer) {
        limit = std::min(limit, m_pacer->allowance(now()));
        // A read of zero bytes would return 0 and be taken below for a closed pty. The notifier is
        // turned off as well, since waiting bytes would otherwise fire it again at once.
        if (limit == 0) {
            m_readNotifier.setEnabled(false);
            m_paceTimer.start();
            return;
        }
    }
    char buffer[readChunk];
    const auto n = ::read(m_master, buffer, size_t(limit));
    if (n > 0) {
        // Charged with the bytes that arrived, which may be fewer than the limit.
        if (m_pacer)
            m_pacer->consume(n);
        emit received(QByteArray(buffer, n));
    } else if (n == 0) {
        fail(QStringLiteral("the pseudo-terminal was closed"));
    } else if (errno != EAGAIN && errno != EINTR) {
        // EAGAIN and EINTR are no failures: the notifier stays on and the read is tried again.
        fail(systemError("cannot read from the pseudo-terminal"));
    }
}

void PtyEndpoint::writeMaster() {
    const auto n = ::write(m_master, m_outbox.constData() + m_outboxSent,
                           size_t(m_outbox.size() - m_outboxSent));
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR)
            fail(systemError("cannot write to the pseudo-terminal"));
        return;
    }
    // The pty may take only a part: of 1000 bytes with 600 taken, the next call starts at offset
    // 600 with 400 left.
    m_outboxSent += n;
    if (m_outboxSent < m_outbox.size())
        return;
    m_outbox.clear();
    m_outboxSent = 0;
    m_writeNotifier.setEnabled(false);
    // Emitted once the outbox is reset, so a slot may call write() straight away.
    emit outputDrained();
}

// A terminal's close clears the mark; one killed while connected leaves it. A
// program of a user this one may not look into is not seen: root's, on a pty
// of one's own, is rare.
void PtyEndpoint::freeLeftMark() {
    int exclusive = 0;
    if (::ioctl(m_slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) {
        m_markHolders.clear();
        return;
    }
    // While one of the known holders still has the port, the mark stays and the wider search is
    // skipped.
    if (!m_markHolders.empty() && !portHoldersAmong(m_slavePath, m_markHolders).empty())
        return;
    const std::vector<HoldingProcess> holders = portHolders(m_slavePath);
    m_markHolders.clear();
    for (const HoldingProcess& holder : holders)
        m_markHolders.push_back(holder.pid);
    // The mark is cleared only when the full search has found no holder; otherwise the new list is
    // followed at the next tick.
    if (m_markHolders.empty())
        ::ioctl(m_slave, TIOCNXCL);
}

void PtyEndpoint::fail(const QString& reason) {
    // The pace timer must stop too, or its timeout would turn reading back on after the failure.
    m_paceTimer.stop();
    m_markTimer.stop();
    m_readNotifier.setEnabled(false);
    m_writeNotifier.setEnabled(false);
    emit failed(reason);
}
