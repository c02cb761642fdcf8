#pragma once

#include "terminal/DeviceLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>
#include <span>

class LogWriter;

// The log of a console: every line the device sends, as the gatherer hands
// it to the console, the screen-clear line too, its bytes as received and
// ended by LF, appended to a file as it comes; with times on, each line
// begins with the time its first byte was received. The program's own events
// go in as marker lines (docs/ARCHITECTURE.md gives their form). The window
// only gathers lines: the file is written on a thread of its own, never later
// than handOverTime after a line came. A disk that falls behind makes
// behind() true until caughtUp, and the reader holds back meanwhile, so that
// nothing is dropped. A file that cannot be written ends the log, with one
// message.
class ConsoleLog final : public QObject {
    Q_OBJECT
public:
    // The gathered lines go to the writer at this size, or this long after the
    // first of them came, whichever is first.
    static constexpr qsizetype handOverSize = 64 * 1024;
    static constexpr std::chrono::milliseconds handOverTime{50};
    // What the writer may have to write at most before the reader holds back.
    static constexpr qint64 backlogLimit = 16 * 1024 * 1024;

    explicit ConsoleLog(QObject* parent = nullptr);
    // Returns once every line is written.
    ~ConsoleLog() override;

    // Appends to the file at `path`, which is made when missing; a log running
    // already ends first.
    void start(const QString& path);
    void stop();
    [[nodiscard]] bool running() const { return !m_path.isEmpty(); }
    // The file of the running log; empty when none runs.
    [[nodiscard]] const QString& path() const { return m_path; }
    void setWithTimes(bool withTimes) { m_withTimes = withTimes; }

    // Device lines, or parts of them, as the console takes them; a line whose
    // first byte is among them arrived at `arrival` (ms since 1970 UTC).
    void received(std::span<const DeviceLine> lines, qint64 arrival);
    // The link closed: the device's line under way ends there.
    void endReceived();
    // A line of the program's own about the link, the time of now in front.
    void marker(QStringView text);
    [[nodiscard]] bool behind() const;

signals:
    // The log stopped, or could not start: the message names the file and the reason.
    void failed(const QString& message);
    // The log started or stopped.
    void runningChanged();
    // The writer is no longer behind.
    void caughtUp();

private:
    void finish();
    // Makes m_stamp the time in front of a line received at that moment.
    void stamp(qint64 msecsSinceEpoch);
    void endOpenLine();
    void grew();
    void handOver();
    void writer_failed(quint64 session, const QString& reason);

    std::unique_ptr<LogWriter> m_writer;
    QString m_path;
    quint64 m_session = 0;
    bool m_withTimes = false;
    bool m_inLine = false; // the latest line has not ended yet
    QByteArray m_gathered;
    QTimer m_handOverTimer;
    qint64 m_stampedSecond = -1;
    std::array<char, 24> m_stamp{};
};
