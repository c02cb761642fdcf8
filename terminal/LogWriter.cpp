/*
 * Turns each call into a job on a queue, and lets one thread perform the jobs in the order they
 * came. The mutex guards only the queue, which the writer swaps out whole, so no caller waits for
 * the disk. The backlog count and the behind flag are atomics that both sides touch; the open file
 * and its session state belong to the writer alone.
 */
#include "terminal/LogWriter.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// m_thread is declared last, so everything run() uses is ready before the thread starts.
LogWriter::LogWriter(qint64 backlogLimit, Failed failed, CaughtUp caughtUp)
    : m_limit(backlogLimit)
    , m_failed(std::move(failed))
    , m_caughtUp(std::move(caughtUp))
    , m_thread([this] { run(); }) {}

LogWriter::~LogWriter() {
    push({Job::Kind::Quit, {}, {}});
    m_thread.join();
}

quint64 LogWriter::open(const QString& path) {
    // m_opened and the writer's m_session both go up once per Open, so the numbers agree; a
    // failure may be reported before this returns.
    push({Job::Kind::Open, {}, path});
    return ++m_opened;
}

void LogWriter::write(QByteArray bytes) {
    // fetch_add gives the old value: at a limit of 100, 90 waiting plus 20 makes 110 and sets the
    // flag, which clears at 50 or less.
    if (m_backlog.fetch_add(bytes.size()) + bytes.size() > m_limit)
        m_behind = true;
    push({Job::Kind::Write, std::move(bytes), {}});
}

void LogWriter::close() { push({Job::Kind::Close, {}, {}}); }

void LogWriter::push(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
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
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            jobs.swap(m_jobs);
        }
        qint64 done = 0;
        for (const Job& job : jobs) {
            if (job.kind == Job::Kind::Quit) {
                closeFile();
                return;
            }
            if (!m_failedSession || job.kind == Job::Kind::Open)
                m_failedSession = !perform(job);
            // Dropped bytes count as well, or the backlog would never drain after a failure.
            done += job.bytes.size();
        }
        // The file is checked once a batch: a removed file or folder takes the
        // writes without a complaint, and they would be lost.
        if (m_fd >= 0 && !m_failedSession && !fileStillThere())
            m_failedSession = !fail(QStringLiteral("the file or its folder was removed"));
        const qint64 left = m_backlog.fetch_sub(done) - done;
        if (m_behind && left <= m_limit / 2) {
            m_behind = false;
            m_caughtUp();
        }
    }
}

bool LogWriter::perform(const Job& job) {
    switch (job.kind) {
    case Job::Kind::Open:
        closeFile();
        ++m_session;
        m_path = job.path;
        m_fd = ::open(QFile::encodeName(job.path).constData(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // The reason is read from errno before fail() closes the file, which may change it.
        return m_fd >= 0 || fail(systemReason(errno));
    case Job::Kind::Write:
        for (qsizetype at = 0; at < job.bytes.size();) {
            const auto written = ::write(m_fd, job.bytes.constData() + at, job.bytes.size() - at);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail(systemReason(written < 0 ? errno : ENOSPC));
            at += written;
        }
        return true;
    case Job::Kind::Close:
        closeFile();
        return true;
    case Job::Kind::Quit:
        break;
    }
    return true;
}

bool LogWriter::fail(const QString& reason) {
    closeFile();
    m_failed(m_session, reason);
    return false;
}

void LogWriter::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Device and inode must both match, so another file now under the same name counts as removed.
bool LogWriter::fileStillThere() const {
    struct stat open {};
    struct stat named {};
    return ::fstat(m_fd, &open) == 0 && ::stat(QFile::encodeName(m_path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
