#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes the log to its file on a thread of its own, so that a slow or failing
// disk never holds up the window. Each file is a session: open() appends to
// it, write() hands bytes over, close() ends it once all are written. A
// failure ends its session; the bytes still handed over for it are dropped.
// Both callbacks run on the writer's thread.
class LogWriter final {
public:
    // The session's file could not be opened or written, and why.
    using Failed = std::function<void(quint64 session, const QString& reason)>;
    // The backlog, once over the limit, is down to half of it again.
    using CaughtUp = std::function<void()>;

    LogWriter(qint64 backlogLimit, Failed failed, CaughtUp caughtUp);
    // Returns once everything handed over is written.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Gives the new session's number.
    quint64 open(const QString& path);
    void write(QByteArray bytes);
    void close();
    // More is handed over and not yet written than the limit.
    [[nodiscard]] bool behind() const { return m_behind.load(std::memory_order_relaxed); }

private:
    struct Job {
        enum class Kind : quint8 { Open, Write, Close, Quit };
        Kind kind = Kind::Write;
        QByteArray bytes;
        QString path;
    };

    void push(Job job);
    void run();
    // False once the session has failed.
    bool perform(const Job& job);
    bool fail(const QString& reason);
    void closeFile();
    [[nodiscard]] bool fileStillThere() const;

    const qint64 m_limit;
    const Failed m_failed;
    const CaughtUp m_caughtUp;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::atomic<qint64> m_backlog = 0;
    std::atomic<bool> m_behind = false;
    quint64 m_opened = 0; // sessions begun, as the window counts them
    // The writer's own: the session being written and its file.
    quint64 m_session = 0;
    QString m_path;
    int m_fd = -1;
    bool m_failedSession = false;
    std::thread m_thread;
};
