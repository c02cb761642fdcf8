/*
 * Floods a pseudo-terminal from a thread of its own and times the carriage returns that come back.
 * start() sets the deadline and the running flag under the mutex and wakes the thread through an
 * eventfd; the thread writes the round, stores its result and signals finish(). Between rounds it
 * sleeps in poll() on the master and the eventfd. Check that error() is empty before start():
 * after a failed construction there is no thread to end a round.
 */
#include "FloodWriter.h"

#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A round does not poll the eventfd, so this bounds how late it notices stop() or its deadline
// while the pty is full.
constexpr std::chrono::milliseconds pollSlice(20);

bool isLineStart(const QByteArray& lines, qsizetype at) { return at == 0 || lines[at - 1] == '\n'; }
} // namespace

double FloodWriter::Round::headroom() const {
    // A round of 10 s with 8 s of waiting was busy for 2 s, which gives a headroom of 5.
    const double busy = (time - waiting).count();
    return busy > 0 ? time.count() / busy : 0;
}

FloodWriter::FloodWriter(QByteArray lines, const QString& name)
    : m_lines(std::move(lines))
    , m_linesInAll(m_lines.count('\n')) {
    char path[256] = {};
    if (m_lines.isEmpty() || !m_lines.endsWith('\n')) {
        m_error = QStringLiteral("the lines must end with a line end");
        return;
    }
    if (::openpty(&m_master, &m_slave, path, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_slavePath = QString::fromLocal8Bit(path);
    // Raw mode keeps the line discipline from echoing the flood back to the master, where its CRs
    // would count as the terminal's. The master is non-blocking so that a full pty shows as EAGAIN
    // and readTerminal() can read until nothing is left.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!name.isEmpty()) {
        const auto folder = createVirtualPortFolder();
        if (!folder) {
            m_error = QStringLiteral("no virtual port folder");
            return;
        }
        auto link = PortLink::create(*folder, name, m_slavePath);
        if (!link.ok()) {
            m_error = link.failure();
            return;
        }
        m_link = std::move(link).value();
    }
    // Started last, since run() uses the descriptors set up above; each early return leaves the
    // thread unjoinable, which the destructor checks.
    m_thread = std::thread([this] {
        // Named, so that a profile tells its time from the reader's.
        ::pthread_setname_np(::pthread_self(), "flood writer");
        run();
    });
}

FloodWriter::~FloodWriter() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        // Both signals are needed: m_stop ends a round in progress, and the eventfd ends the poll
        // between rounds. Either way run() then finds m_quit.
        m_stop = true;
        const quint64 one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (const int fd : {m_wake, m_master, m_slave})
        if (fd >= 0)
            ::close(fd);
}

QString FloodWriter::linkPath() const { return m_link ? m_link->path() : m_slavePath; }

void FloodWriter::start(std::chrono::nanoseconds time) {
    {
        // Call this only between rounds, as a round copies its deadline once, at its beginning.
        // The flag is set here and not by the thread, so a finish() right after start() waits for
        // the new round.
        const std::lock_guard lock(m_mutex);
        m_deadline = Clock::now() + time;
        m_roundRunning = true;
        m_stop = false;
    }
    const quint64 one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void FloodWriter::stop() { m_stop = true; }

bool FloodWriter::writing() {
    const std::lock_guard lock(m_mutex);
    return m_roundRunning;
}

FloodWriter::Round FloodWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_roundDone.wait(lock, [this] { return !m_roundRunning; });
    return m_round;
}

void FloodWriter::discardUnread() { ::tcflush(m_slave, TCIFLUSH); }

std::vector<FloodWriter::Clock::time_point> FloodWriter::takeArrivals() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_arrivals, {});
}

void FloodWriter::run() {
    for (;;) {
        bool round = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_quit)
                return;
            round = m_roundRunning;
        }
        if (round) {
            writeRound();
            continue;
        }
        // A start() that comes after the flag was looked at is not lost: the eventfd keeps its
        // count, so this poll returns at once.
        pollfd fds[] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            readTerminal();
        if (fds[1].revents & POLLIN) {
            // Reading sets the count back to zero; left unread, it would make each later poll
            // return immediately.
            quint64 count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
    }
}

// Writes whole lines until the deadline or a stop, waiting only when the pty is full.
void FloodWriter::writeRound() {
    Round round;
    Clock::time_point deadline;
    {
        const std::lock_guard lock(m_mutex);
        deadline = m_deadline;
    }
    const Clock::time_point begin = Clock::now();
    const char* data = m_lines.constData();
    qsizetype at = 0;
    qsizetype endAt = -1; // once the time is up: the end of the line being written
    qint64 turns = 0;
    for (;;) {
        if (endAt < 0 && (m_stop || Clock::now() >= deadline)) {
            if (isLineStart(m_lines, at))
                break;
            // With "ab\ncd\n" and at = 4, endAt becomes 6, so "cd" is finished first. The reader
            // must still take the rest of that line before the round can end.
            endAt = m_lines.indexOf('\n', at) + 1;
        }
        const qsizetype limit = endAt < 0 ? m_lines.size() : endAt;
        const auto n = ::write(m_master, data + at, size_t(limit - at));
        if (n > 0) {
            at += n;
            round.bytes += n;
            // Tested before the wrap below, which would set at to 0 and miss an end that is also
            // the end of the buffer.
            if (at == endAt)
                break;
            if (at == m_lines.size()) {
                at = 0;
                ++turns;
            }
            continue;
        }
        // A full pty or a signal is waited out; another error ends the round, perhaps inside a
        // line, whose part then counts in bytes but not in lines.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        const auto waitBegin = Clock::now();
        // POLLIN is watched as well, so that CRs arriving while the pty is full are stamped
        // promptly.
        pollfd fds[] = {{m_master, POLLOUT | POLLIN, 0}};
        ::poll(fds, 1, int(pollSlice.count()));
        round.waiting += Clock::now() - waitBegin;
        if (fds[0].revents & POLLIN)
            readTerminal();
    }
    round.time = Clock::now() - begin;
    // Two full turns of "ab\ncd\n" and a stop at 3 give 2 * 2 + 1 = 5 lines. A round that ends at
    // the buffer's end has not counted that turn, so the count over the data supplies it.
    round.lines = turns * m_linesInAll + std::count(data, data + at, '\n');
    {
        const std::lock_guard lock(m_mutex);
        m_round = round;
        m_roundRunning = false;
    }
    m_roundDone.notify_all();
}

void FloodWriter::readTerminal() {
    char buffer[4096];
    for (;;) {
        const auto n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        // Taken before the lock, so that waiting for the mutex does not make the CRs look later.
        // CRs from one read share one time: three of them add three equal entries.
        const auto now = Clock::now();
        const auto crs = std::count(buffer, buffer + n, '\r');
        const std::lock_guard lock(m_mutex);
        m_arrivals.insert(m_arrivals.end(), size_t(crs), now);
    }
}
