#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PortLink;

// The device's end of a pty, flooding it from a thread of its own with lines
// made before the flood starts, so that making them costs the flood nothing.
// The lines go round and round, and a round always ends at a line's end. The
// thread also reads what the terminal sends, and notes when each CR came.
class FloodWriter final {
public:
    using Clock = std::chrono::steady_clock;

    // What one round wrote.
    struct Round {
        qint64 bytes = 0;
        qint64 lines = 0;
        std::chrono::duration<double> time{};
        // Spent waiting for the pty to take more: what the writer could have written besides.
        std::chrono::duration<double> waiting{};
        // How much faster the writer could have gone than its reader let it:
        // the round's time over the time it was not waiting.
        [[nodiscard]] double headroom() const;
    };

    // Announced in the virtual port folder under `name` when it is not empty,
    // so that the window finds it as a user does.
    FloodWriter(QByteArray lines, const QString& name = {});
    ~FloodWriter();
    FloodWriter(const FloodWriter&) = delete;
    FloodWriter& operator=(const FloodWriter&) = delete;

    // Empty when the pty or its announcement could not be made.
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString slavePath() const { return m_slavePath; }
    [[nodiscard]] QString linkPath() const;

    // Begins a round: writes until `time` is up or stop() is called.
    void start(std::chrono::nanoseconds time);
    void stop();
    [[nodiscard]] bool writing();
    // Waits for the round to end.
    Round finish();
    // Drops what the pty holds for the terminal.
    void discardUnread();
    // When each CR the terminal sent came, since the last call.
    [[nodiscard]] std::vector<Clock::time_point> takeArrivals();

private:
    void run();
    void writeRound();
    void readTerminal();

    QByteArray m_lines;
    qint64 m_linesInAll = 0;
    QString m_error;
    QString m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1; // an eventfd: a round begins, or the thread is to end
    std::unique_ptr<PortLink> m_link;

    std::mutex m_mutex;
    std::condition_variable m_roundDone;
    bool m_roundRunning = false;
    bool m_quit = false;
    Clock::time_point m_deadline;
    Round m_round;
    std::vector<Clock::time_point> m_arrivals;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
