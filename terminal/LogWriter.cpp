/*
 * Carries out log jobs in order on one thread, which opens, writes and closes the file. push()
 * queues a job under the mutex and then signals an eventfd; run() polls it when idle, and
 * waitForFile() polls it beside the file, so a push wakes either. A failure closes the file and
 * marks the session failed, and jobs are then dropped until the next open. The owner reads
 * progress from atomics without taking the mutex. The thread ends only after quit(), once the
 * queue is empty.
 */
#include "terminal/LogWriter.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

enum FileKind : int { Disk, Pipe, Socket, Device };

FileKind kindOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Disk;
    if (S_ISFIFO(info.st_mode))
        return Pipe;
    if (S_ISSOCK(info.st_mode))
        return Socket;
    return S_ISCHR(info.st_mode) ? Device : Disk;
}

// Rounded up, so that poll() does not wake just short of the deadline and spin. A time already
// past gives 0, since poll() takes a negative timeout as no limit.
int msecsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
    return int(std::max<qint64>(left.count(), 0));
}

} // namespace

std::shared_ptr<LogWriter> LogWriter::start(Failed failed, Took took) {
    // The thread keeps the writer: one given up on may outlast its owner.
    auto writer = std::make_shared<LogWriter>(std::move(failed), std::move(took));
    writer->m_thread = std::thread([writer] { writer->run(); });
    return writer;
}

LogWriter::LogWriter(Failed failed, Took took)
    : m_failed(std::move(failed))
    , m_took(std::move(took))
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// The last to let go of the writer may be its own thread, after quit() gave up on it.
LogWriter::~LogWriter() {
    // Destroying a joinable std::thread ends the program, and a thread cannot join itself, so it
    // is let go.
    if (m_thread.joinable())
        m_thread.detach();
    closeFile();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void LogWriter::open(const QString& path, quint64 session) {
    push({Job::Kind::Open, {}, path, session});
}

void LogWriter::write(LogLines lines) {
    // Counted before the push: the writer may subtract these bytes as soon as the job is queued.
    m_backlog.fetch_add(lines.textSize());
    push({Job::Kind::Write, std::move(lines), {}});
}

void LogWriter::close() { push({Job::Kind::Close, {}, {}}); }

// To be called once: afterwards the thread is joined or detached, and doing either again would
// throw.
qint64 LogWriter::quit(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    m_quit = true;
    m_deadline = deadline;
    lock.unlock();
    wake();
    lock.lock();
    const bool ended = m_ended.wait_until(lock, deadline, [this] { return !m_running; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    return m_linesWritten.load();
}

qint64 LogWriter::linesWritten(quint64 session) const {
    return m_writtenSession.load() == session ? m_linesWritten.load() : 0;
}

Clock::duration LogWriter::waitingFor() const {
    const Clock::rep since = m_waitingSince.load();
    return since == 0 ? Clock::duration::zero()
                      : Clock::now().time_since_epoch() - Clock::duration(since);
}

QString LogWriter::waitingOn() const {
    switch (FileKind(m_fileKind.load())) {
    case Pipe:
        return QStringLiteral("a reader of the pipe");
    case Socket:
        return QStringLiteral("a reader of the socket");
    case Device:
        return QStringLiteral("the device");
    case Disk:
        break;
    }
    return QStringLiteral("the disk");
}

void LogWriter::push(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    wake();
}

void LogWriter::wake() {
    const quint64 one = 1;
    // The result can be ignored: a counter too full to add to is still readable, so the writer
    // wakes anyway.
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
}

void LogWriter::run() {
    // A pipe whose reader has gone fails the write, instead of ending the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        std::deque<Job> jobs;
        {
            const std::lock_guard lock(m_mutex);
            // Told to quit, the writer writes what it has, and stops at the deadline.
            if (m_jobs.empty() && m_quit)
                break;
            // Takes the whole queue at once, so that the jobs run without the mutex and push() is
            // not held up by the file.
            jobs.swap(m_jobs);
        }
        if (jobs.empty()) {
            // A wake sent before this poll() stays in the counter and ends it at once. The read
            // then sets the counter back to zero, without which poll() would never sleep again.
            pollfd woken{m_wakeFd, POLLIN, 0};
            ::poll(&woken, 1, -1);
            quint64 count = 0;
            [[maybe_unused]] const auto n = ::read(m_wakeFd, &count, sizeof count);
            continue;
        }
        for (const Job& job : jobs) {
            // Out of time, nothing more is tried: not even an open.
            const bool dropped = outOfTime() || (m_failedSession && job.kind != Job::Kind::Open);
            if (dropped)
                m_backlog.fetch_sub(job.lines.textSize());
            else
                m_failedSession = !perform(job);
        }
        // The file is checked once a batch: a removed file or folder takes the
        // writes without a complaint, and they would be lost.
        if (m_fd >= 0 && !m_failedSession && !fileStillThere())
            m_failedSession = !fail(QStringLiteral("the file or its folder was removed"));
        if (m_wantTook.exchange(false)) {
            const std::lock_guard lock(m_mutex);
            // The mutex stays held through the callback, so quit() cannot return between this
            // check and the call. The callback must therefore not call open(), write(), close() or
            // quit(), which lock it too.
            if (!m_quit)
                m_took();
        }
    }
    closeFile();
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_ended.notify_all();
}

bool LogWriter::perform(const Job& job) {
    switch (job.kind) {
    case Job::Kind::Open: {
        closeFile();
        m_session = job.session;
        m_path = job.path;
        // Zeroed before the session number changes, so that linesWritten() never gives the old
        // count for the new session.
        m_linesWritten = 0;
        m_writtenSession = m_session;
        // Without O_NONBLOCK, a pipe that no one reads would hold the open for good.
        waitFromNow();
        m_fd = ::open(QFile::encodeName(job.path).constData(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        const int error = errno;
        m_waitingSince = 0;
        if (m_fd >= 0)
            m_fileKind = kindOf(m_fd);
        else if (error == ENXIO)
            return fail(QStringLiteral("no program reads the pipe"));
        return m_fd >= 0 || fail(systemReason(error));
    }
    case Job::Kind::Write:
        switch (writeAll(job.lines.text(m_times), job.lines.lineEnds())) {
        case Wait::Done:
            return true;
        case Wait::Failed:
            return false;
        case Wait::Stop:
            return fail(QStringLiteral("it was stopped while waiting for %1").arg(waitingOn()),
                        true);
        }
        return false;
    case Job::Kind::Close:
        closeFile();
        return true;
    }
    return true;
}

// The lines a write completes are counted by their LFs, unless it wrote the rest.
LogWriter::Wait LogWriter::writeAll(const QByteArray& bytes, qint64 lines) {
    qsizetype at = 0;
    Wait wait = Wait::Done;
    waitFromNow();
    while (at < bytes.size() && wait == Wait::Done) {
        const auto written = ::write(m_fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (written > 0) {
            // A partial write is scanned for its LFs, and the last one takes what is left of
            // `lines`. For "ab\ncd\n" with 4 bytes taken first, that is 1 counted, then the
            // remaining 1.
            const qint64 ended = at + written == bytes.size()
                                     ? lines
                                     : QByteArrayView(bytes).sliced(at, written).count('\n');
            m_linesWritten += ended;
            lines -= ended;
            m_backlog.fetch_sub(written);
            at += written;
            waitFromNow();
            if (m_wantTook.exchange(false)) {
                const std::lock_guard lock(m_mutex);
                if (!m_quit)
                    m_took();
            }
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait = waitForFile();
        } else {
            // A write that returns 0 sets no errno, so it is reported as a lack of space.
            fail(systemReason(written < 0 ? errno : ENOSPC));
            wait = Wait::Failed;
        }
    }
    m_waitingSince = 0;
    // Bytes given up leave the backlog too: of 1000 with 600 written, 400 go here. After a full
    // write this is 0.
    m_backlog.fetch_sub(bytes.size() - at);
    return wait;
}

LogWriter::Wait LogWriter::waitForFile() {
    for (;;) {
        if (stopAsked())
            return Wait::Stop;
        // Without a quit the wait has no limit. quit() wakes the poll, and the next turn sets the
        // timeout from its deadline.
        int timeout = -1;
        {
            const std::lock_guard lock(m_mutex);
            if (m_quit)
                timeout = msecsUntil(m_deadline);
        }
        std::array<pollfd, 2> waits{{{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}}};
        ::poll(waits.data(), waits.size(), timeout);
        // Using up the wake loses no job: stopAsked() looks at the queue before each poll here,
        // and run() looks there before its own.
        if (waits[1].revents != 0) {
            quint64 count = 0;
            [[maybe_unused]] const auto n = ::read(m_wakeFd, &count, sizeof count);
        }
        // An error or hang-up counts as ready as well, so that the next write() meets it and gives
        // the reason.
        if (waits[0].revents != 0)
            return Wait::Done;
    }
}

bool LogWriter::outOfTime() {
    const std::lock_guard lock(m_mutex);
    return m_quit && Clock::now() >= m_deadline;
}

// The window stopped the log or opened another, or the program ends and its time is up.
bool LogWriter::stopAsked() {
    if (outOfTime())
        return true;
    const std::lock_guard lock(m_mutex);
    return std::ranges::any_of(m_jobs, [](const Job& job) { return job.kind != Job::Kind::Write; });
}

// Returns false in every case, so that perform() can hand it on as its own result. It locks the
// mutex, so the caller must not hold it, and after quit() the failure goes unreported.
bool LogWriter::fail(const QString& reason, bool gaveUp) {
    closeFile();
    const std::lock_guard lock(m_mutex);
    if (!m_quit)
        m_failed({m_session, reason, gaveUp, m_linesWritten.load()});
    return false;
}

void LogWriter::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LogWriter::fileStillThere() {
    struct stat open {};
    struct stat named {};
    waitFromNow();
    // The open descriptor still works after its file is removed, so the path is looked up anew.
    // Device and inode must both match, which also catches another file put under the same name.
    const bool there = ::fstat(m_fd, &open) == 0
                       && ::stat(QFile::encodeName(m_path).constData(), &named) == 0
                       && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    m_waitingSince = 0;
    return there;
}

void LogWriter::waitFromNow() { m_waitingSince = Clock::now().time_since_epoch().count(); }
