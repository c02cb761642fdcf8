#pragma once

#include "terminal/LocalTime.h"
#include "terminal/LogLines.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Writes the log to its file on a thread of its own, so that a slow or failing
// disk never holds up the window. Each file is a session: open() appends to
// it, write() hands lines over, close() ends it once all are written. The
// lines' text is made here, on the writer's thread, as each batch comes up. The
// file is opened and written without blocking: while it takes nothing the
// writer waits in poll(), where a close() or quit() reaches it at once, and a
// close() that finds it taking nothing ends the session, as a failure does.
// How long it has been waiting is for its owner to judge (waitingFor). The
// lines still handed over for an ended session are dropped. The callbacks run
// on the writer's thread, never once quit() has returned.
class LogWriter final {
public:
    // The session's file could not be opened or written, and why.
    struct Failure {
        quint64 session = 0;
        QString reason;
        // The file was given up while it took nothing: what it did not take counts.
        bool gaveUp = false;
        // The whole lines of the session that reached the file.
        qint64 linesWritten = 0;
    };
    using Failed = std::function<void(const Failure& failure)>;
    // The file took some of the backlog.
    using Took = std::function<void()>;

    // The writer's thread starts with it, and keeps the writer for as long as it runs.
    static std::shared_ptr<LogWriter> start(Failed failed, Took took);
    LogWriter(Failed failed, Took took);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Begins the session numbered `session`, which its reports carry.
    void open(const QString& path, quint64 session);
    void write(LogLines lines);
    void close();
    // Writes what the file takes until `deadline`, then gives up on the rest
    // and returns; the thread ends by itself, as soon as the file lets it: a
    // write the kernel holds is waited for no longer than the deadline.
    // Gives the whole lines of the latest session that reached the file.
    qint64 quit(std::chrono::steady_clock::time_point deadline);
    // The whole lines of `session` that reached its file so far.
    [[nodiscard]] qint64 linesWritten(quint64 session) const;
    // How long the file has taken nothing while the writer had bytes for it.
    [[nodiscard]] std::chrono::steady_clock::duration waitingFor() const;
    // The bytes of text handed over and not yet written.
    [[nodiscard]] qint64 backlog() const { return m_backlog.load(); }
    // Asks for `took` at the next write, once.
    void wantTook() { m_wantTook.store(true); }
    // What the file of the latest session waits on, as its failures say it.
    [[nodiscard]] QString waitingOn() const;

private:
    struct Job {
        enum class Kind : quint8 { Open, Write, Close };
        Kind kind = Kind::Write;
        LogLines lines;
        QString path;
        quint64 session = 0;
    };
    enum class Wait : quint8 { Done, Failed, Stop };

    void push(Job job);
    void wake();
    void run();
    bool perform(const Job& job);
    // Writes `bytes`, which end `lines` lines.
    Wait writeAll(const QByteArray& bytes, qint64 lines);
    // Waits until the file takes more or the window has news: Stop once the
    // session is to end.
    Wait waitForFile();
    [[nodiscard]] bool stopAsked();
    [[nodiscard]] bool outOfTime();
    bool fail(const QString& reason, bool gaveUp = false);
    void closeFile();
    [[nodiscard]] bool fileStillThere();
    // What the file does next is waited for from now.
    void waitFromNow();

    const Failed m_failed;
    const Took m_took;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    bool m_running = true;
    std::chrono::steady_clock::time_point m_deadline{};
    std::atomic<qint64> m_backlog = 0;
    std::atomic<qint64> m_linesWritten = 0;
    std::atomic<quint64> m_writtenSession = 0;
    // When the file last answered the open, the write or the check under way;
    // zero while none is.
    std::atomic<std::chrono::steady_clock::rep> m_waitingSince = 0;
    std::atomic<bool> m_wantTook = false;
    std::atomic<int> m_fileKind = 0;
    // Readable while the window has pushed something the writer has not seen.
    int m_wakeFd = -1;
    // The writer's own: the session being written and its file.
    quint64 m_session = 0;
    QString m_path;
    int m_fd = -1;
    LocalTime m_times;
    bool m_failedSession = false;
    std::thread m_thread;
};
