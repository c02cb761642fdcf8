#pragma once

#include "terminal/DeviceLine.h"
#include "terminal/LogLines.h"
#include "terminal/LogWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <span>

// The log of a console: every line the device sends, as the gatherer hands
// it to the console, the screen-clear line too, its bytes as received and
// ended by LF, appended to a file as it comes; with times on, each line
// begins with the time its first byte was received. The program's own events
// go in as marker lines (docs/ARCHITECTURE.md gives their form). The window
// only gathers the lines as they came, their bytes and times (LogLines): their
// text is made and written on the writer's thread, never later than
// handOverTime after a line came. The reader takes no more than room()
// allows, so that a file slower than the device slows the device down to its
// own pace, and nothing is dropped. A file that cannot be written, or that
// takes nothing for LogWriter::stallTime, ends the log, with one message.
class ConsoleLog final : public QObject {
    Q_OBJECT
public:
    // The gathered lines go to the writer at this size of their text, or this
    // long after the first of them came, whichever is first.
    static constexpr qsizetype handOverSize = 64 * 1024;
    static constexpr std::chrono::milliseconds handOverTime{50};
    // The text the writer may have to write at most: room() is what is left of it.
    static constexpr qint64 backlogLimit = 1024 * 1024;
    // A file that has taken nothing for this long is given up.
    static constexpr std::chrono::seconds stallTime{5};
    // How long the file is given, at the end, for what it has still to take.
    static constexpr std::chrono::milliseconds closingTime{500};

    explicit ConsoleLog(QObject* parent = nullptr);
    // Returns once every line is written, or closingTime has passed.
    ~ConsoleLog() override;

    // Appends to the file at `path`, which is made when missing; a log running
    // already ends first.
    void start(const QString& path);
    // What is handed over is still written, as long as the file takes it; a
    // file that takes nothing is let go at once, and failed counts what it lost.
    void stop();
    [[nodiscard]] bool running() const { return !m_path.isEmpty(); }
    // The file of the running log; empty when none runs.
    [[nodiscard]] const QString& path() const { return m_path; }
    void setWithTimes(bool withTimes) { m_withTimes = withTimes; }
    // Ends the log and the writer: the file is given closingTime for what it
    // has still to take. Gives the message of what it did not take, if any;
    // nothing is told, since the log's owner may be going.
    [[nodiscard]] QString end();

    // Device lines, or parts of them, as the console takes them; a line whose
    // first byte is among them arrived at `arrival` (ms since 1970 UTC).
    void received(std::span<const DeviceLine> lines, qint64 arrival);
    // The link closed: the device's line under way ends there.
    void endReceived();
    // A line of the program's own about the link, the time of now in front.
    void marker(QStringView text);
    // The bytes of text the log can take now before it is behind its file:
    // the reader takes no more than that. With no log running, there is no bound.
    [[nodiscard]] qint64 room() const;
    [[nodiscard]] bool behind() const { return room() <= 0; }
    // The reader waits for room: roomMade comes once the file takes some.
    void waitForRoom();
    // For a test: sees each hand-over to the writer, as it goes.
    void watchHandOvers(std::function<void(const LogLines&)> watch) {
        m_handOverWatch = std::move(watch);
    }

signals:
    // The log stopped, or could not start: the message names the file and the
    // reason, and for a file given up on, what it waits on and the lines lost.
    void failed(const QString& message);
    // The log started or stopped.
    void runningChanged();
    // The file took some of what waited for it, after waitForRoom; or the log
    // ended, and there is no bound any more.
    void roomMade();

private:
    void finish();
    void endOpenLine();
    void grew();
    void handOver();
    void writer_failed(const LogWriter::Failure& failure);
    void watch_Timeout();
    // Ends the running log, without a word.
    void abandon();
    [[nodiscard]] QString message(const QString& reason) const;
    [[nodiscard]] QString notWritten(const QString& reason, qint64 linesWritten) const;

    std::shared_ptr<LogWriter> m_writer;
    QString m_path;
    // The file of the latest session, running or not, until it is told of.
    QString m_sessionPath;
    quint64 m_session = 0;
    // The lines of the latest session handed over to the writer.
    qint64 m_linesHandedOver = 0;
    bool m_withTimes = false;
    bool m_inLine = false; // the latest line has not ended yet
    LogLines m_gathered;
    QTimer m_handOverTimer;
    std::function<void(const LogLines&)> m_handOverWatch;
    // Looks at the writer while the log runs: has the file taken nothing for stallTime?
    QTimer m_watch;
};
