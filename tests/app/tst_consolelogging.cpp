#include "support/BmpFixture.h"
#include "support/ChildProcess.h"
#include "support/DeviceFlood.h"
#include "support/FakeDeviceLister.h"
#include "support/PortLockFiles.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "terminal/ConsoleLog.h"
#include "terminal/widgets/ConsoleView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The file's lines that the program wrote itself, its markers left out.
QList<QByteArray> deviceLinesIn(const QString& path) {
    // Splitting at newlines leaves one piece after the last of them, empty or an unfinished line,
    // and removeLast drops it. An empty file gives one empty piece, so there is something to
    // remove.
    QList<QByteArray> lines = readFile(path).split('\n');
    lines.removeLast();
    lines.removeIf([](const QByteArray& line) { return line.startsWith("[glcdterm "); });
    return lines;
}

QList<QByteArray> numberedLines(int count) {
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.append("line " + QByteArray::number(i) + ' ' + QByteArray(i % 50, '*'));
    return lines;
}

// The device sends `lines`, and the console shows the last.
void send(Pty& device, const QList<QByteArray>& lines, WindowDriver& driver) {
    QByteArray all;
    for (const QByteArray& line : lines)
        all.append(line).append("\r\n");
    const DeviceFlood flood(device, all);
    // Both are awaited: the device has written everything, and the console has come to the last
    // line. That line is read with last(), so `lines` must not be empty.
    QVERIFY(runUntil(
        [&] { return flood.done() && receivedLines(driver.console()).endsWith(lines.last()); },
        60s));
}

// The window of the program, as a user leaves it logging: connected to the
// device at `device`, the log running into `path`. It says "ready" once so.
int runLoggingWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString device = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    WindowDriver driver(machineWith(device));
    if (!driver.connectToOnlyPort())
        return 2;
    driver.startLog(path);
    std::printf("ready\n");
    // Into a pipe stdout is buffered in blocks; without the flush the word would stay here while
    // exec runs.
    std::fflush(stdout);
    return app.exec();
}

// More than the log, the console's reading and the port hold together.
constexpr int pipeFloodLines = 300'000;

// A pipe for the log, with a reader that never reads, or none.
struct StalledPipe {
    StalledPipe(QString pipePath, bool withReader)
        : path(std::move(pipePath)) {
        made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (made && withReader)
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~StalledPipe() {
        if (reader >= 0)
            ::close(reader);
    }
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;
    [[nodiscard]] bool ready() const { return made; }

    const QString path;
    bool made = false;
    int reader = -1;
};

// A connection's history as the console shows it, from its line `first` on:
// the device's lines as they are, the marker rows as "marker: EVENT", without
// their time.
QStringList historyInConsole(const ConsoleView& console, qint64 first) {
    QStringList history;
    const LineStore& lines = console.lines();
    for (qint64 n = first; n < lines.last() + (lines.content(lines.last()).empty() ? 0 : 1); ++n) {
        const QString row = QString::fromLatin1(lines.content(n).toByteArray());
        history << (console.model().isMarker(n) ? QStringLiteral("marker: ") + row.section(u' ', 1)
                                                : row);
    }
    return history;
}

// The same history as the log has it.
QStringList historyInLog(const QString& path) {
    QList<QByteArray> lines = readFile(path).split('\n');
    lines.removeLast();
    QStringList history;
    for (const QByteArray& line : lines) {
        const QString row = QString::fromLatin1(line);
        history << (line.startsWith("[glcdterm ")
                        ? QStringLiteral("marker: ") + row.section(QStringLiteral("] "), 1)
                        : row);
    }
    return history;
}

} // namespace

// The log as the user works it in the window: from the console's menu, in a
// flood, on a full disk and when the program is killed.
class tst_ConsoleLogging final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    [[nodiscard]] QString file(const QString& name) const { return m_runtime->filePath(name); }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
    }
    void cleanup() {
        // In reverse of init: the window lets go of port and log before the device and the folder
        // holding the files go.
        m_driver.reset();
        m_device.reset();
        m_runtime.reset();
    }

    void logFromTheConsoleMenu() {
        const QString path = file(QStringLiteral("console.log"));
        // A line already there shows that logging adds to a file instead of replacing it.
        writeFile(path, "kept\n");
        QAction* entry = m_driver->action(u"LogToFile");
        QCOMPARE(entry->text(), QStringLiteral("Log to File\u2026"));
        m_driver->startLog(path);
        QCOMPARE(entry->text(), QStringLiteral("Stop Logging"));
        QVERIFY2(entry->toolTip().contains(path), qPrintable(entry->toolTip()));

        // The byte \xe9 is not valid UTF-8 here; the file has to hold it as the device sent it,
        // while CR LF ends up as a plain newline.
        m_device->write("one\r\ntwo\xe9\r\n");
        QTRY_COMPARE(deviceLinesIn(path), (QList<QByteArray>{"kept", "one", "two\xe9"}));
        // Stopped, the log takes nothing more; the file keeps what it has.
        QMenu* menu = m_driver->consoleMenu();
        QVERIFY(menu && menu->actions().contains(entry));
        entry->trigger();
        menu->close();
        QCOMPARE(entry->text(), QStringLiteral("Log to File\u2026"));
        m_device->write("three\r\n");
        QTRY_VERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("three")));
        // Nothing can signal that a line was not logged. Once the console shows it, the wait gives
        // a log still running three hand-over times to write it.
        runFor(ConsoleLog::handOverTime * 3);
        QCOMPARE(deviceLinesIn(path), (QList<QByteArray>{"kept", "one", "two\xe9"}));
        QVERIFY(!m_driver->message());
    }

    // The console's Timestamps entry gives the log's lines their times too,
    // from the line after it is switched on, and takes them away again.
    void timestampsEntryTimesTheLog() {
        const QString path = file(QStringLiteral("times.log"));
        m_driver->startLog(path);
        m_device->write("plain\r\n");
        QTRY_COMPARE(deviceLinesIn(path), QList<QByteArray>{"plain"});
        const auto switchTimes = [&] {
            QMenu* menu = m_driver->consoleMenu();
            QVERIFY(menu);
            const auto actions = menu->actions();
            const auto times = std::ranges::find_if(
                actions, [](const QAction* a) { return a->objectName() == u"Timestamps"; });
            QVERIFY(times != actions.end());
            (*times)->trigger();
            menu->close();
        };
        switchTimes();
        m_device->write("timed\r\n");
        QTRY_COMPARE(deviceLinesIn(path).size(), 2);
        const QRegularExpression timed(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} timed$"));
        QVERIFY2(timed.match(QString::fromLatin1(deviceLinesIn(path).at(1))).hasMatch(),
                 deviceLinesIn(path).at(1).constData());
        switchTimes();
        m_device->write("plain again\r\n");
        QTRY_COMPARE(deviceLinesIn(path).size(), 3);
        QCOMPARE(deviceLinesIn(path).at(2), QByteArray("plain again"));
    }

    // Connect and Disconnect leave the same marker rows in the console as in
    // the log, each after the device's line it broke into.
    void connectionReadsTheSameInBoth() {
        const QString path = file(QStringLiteral("history.log"));
        m_driver->startLog(path);
        const qint64 logged = m_driver->console().lines().last();
        m_device->write("one\r\n");
        QTRY_VERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("one")));
        m_device->write("half a line");
        QTRY_COMPARE(m_driver->console().lines().content(m_driver->console().lines().last()),
                     "half a line");
        m_driver->clickConnect();
        QVERIFY(!m_driver->connected());
        m_driver->clickConnect();
        QVERIFY(m_driver->connected());
        m_device->write("two\r\n");
        QTRY_VERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("two")));
        m_driver->clickConnect();

        const QString link = QStringLiteral("COM1 (%1)").arg(m_device->slavePath());
        const QStringList history{
            "one",
            "half a line",
            QStringLiteral("marker: ") + link + QStringLiteral(" disconnected"),
            QStringLiteral("marker: ") + link + QStringLiteral(" connected"),
            "two",
            QStringLiteral("marker: ") + link + QStringLiteral(" disconnected")};
        QCOMPARE(historyInConsole(m_driver->console(), logged), history);
        QTRY_COMPARE(historyInLog(path), history);
        // Before the log began, the first connection is the console's alone.
        QCOMPARE(historyInConsole(m_driver->console(), 0).first(),
                 QStringLiteral("marker: ") + link + QStringLiteral(" connected"));
    }

    void floodGivesTheLinesSent() {
        const QString path = file(QStringLiteral("flood.log"));
        m_driver->startLog(path);
        const QList<QByteArray> sent = numberedLines(200'000);
        send(*m_device, sent, *m_driver);
        // At least rather than exactly, so that surplus lines end the wait too and the comparisons
        // below report them.
        QTRY_VERIFY(deviceLinesIn(path).size() >= sent.size());
        const QList<QByteArray> logged = deviceLinesIn(path);
        for (qsizetype i = 0; i < std::min(logged.size(), sent.size()); ++i)
            QCOMPARE(logged[i], sent[i]);
        QCOMPARE(logged.size(), sent.size());
        QCOMPARE(receivedLines(m_driver->console()), sent);
    }

    // A disk that fills, as a file-size limit does: one message, and the
    // console and the link go on.
    void fullDiskGivesOneMessage() {
        const QString path = file(QStringLiteral("full.log"));
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit before = limit;
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // fails with EFBIG, whose text "File too large" the message quotes.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A failing QVERIFY returns from the function at once, and the guard still lifts the limit
        // for the tests that follow.
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);
        });
        m_driver->startLog(path);
        // With newlines these lines come to about 719,000 bytes, some eleven times the 64 KiB
        // allowed.
        const QList<QByteArray> sent = numberedLines(20'000);
        send(*m_device, sent, *m_driver);
        QTRY_VERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("%1: the console could not be logged (File too large).").arg(path));
        QCOMPARE(m_driver->action(u"LogToFile")->text(), QStringLiteral("Log to File\u2026"));
        m_driver->message()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!m_driver->message());

        send(*m_device, {"after"}, *m_driver);
        QVERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("after")));
        runFor(200ms);
        QVERIFY(!m_driver->message());
        QVERIFY(m_driver->connected());
        m_driver->typeLine(QStringLiteral("still here"));
        QTRY_COMPARE(m_device->received(), QByteArray("still here\r"));
    }

    void logThatTakesNothingGivesOneMessage_data() {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a pipe without a reader")
            << false << QStringLiteral("no program reads the pipe");
        QTest::newRow("a pipe whose reader stopped")
            << true
            << QStringLiteral("it took nothing for 5 s, waiting for a reader of the pipe; ");
    }
    // A pipe that takes nothing, at its opening or later: one message, after
    // the stall time at most, and the console takes every line again.
    void logThatTakesNothingGivesOneMessage() {
        QFETCH(bool, reader);
        QFETCH(QString, reason);
        const StalledPipe pipe(file(QStringLiteral("log.fifo")), reader);
        QVERIFY(pipe.ready());
        m_driver->startLog(pipe.path);
        const QList<QByteArray> sent = numberedLines(pipeFloodLines);
        QByteArray all;
        for (const QByteArray& line : sent)
            all.append(line).append("\r\n");
        const DeviceFlood flood(*m_device, all);
        // The stall time runs from the pipe's last take, and under the flood the
        // log is soon behind it: from then on, not from the flood's start.
        const auto* log = m_driver->window().findChild<ConsoleLog*>();
        if (reader)
            QVERIFY(runUntil([&] { return log->behind() || m_driver->message(); }, 30s));
        QVERIFY(runUntil([&] { return m_driver->message(); }, ConsoleLog::stallTime + 1s));
        const QString text = m_driver->message()->text();
        QVERIFY2(
            text.startsWith(
                QStringLiteral("%1: the console could not be logged (%2").arg(pipe.path, reason)),
            qPrintable(text));
        QCOMPARE(m_driver->action(u"LogToFile")->text(), QStringLiteral("Log to File\u2026"));
        m_driver->message()->button(QMessageBox::Ok)->click();
        QVERIFY(runUntil(
            [&] {
                return flood.done() && receivedLines(m_driver->console()).endsWith(sent.last());
            },
            60s));
        QCOMPARE(receivedLines(m_driver->console()), sent);
        QVERIFY(!m_driver->message());
    }

    // Stop Logging lets go of a pipe that takes nothing at once, not after
    // the stall time: the console moves on, and the message says what was lost.
    void stopLoggingLetsGoAtOnce() {
        const StalledPipe pipe(file(QStringLiteral("stop.fifo")), true);
        QVERIFY(pipe.ready());
        m_driver->startLog(pipe.path);
        QByteArray all;
        for (const QByteArray& line : numberedLines(pipeFloodLines))
            all.append(line).append("\r\n");
        const DeviceFlood flood(*m_device, all);
        const auto* log = m_driver->window().findChild<ConsoleLog*>();
        QVERIFY(runUntil([&] { return log->behind(); }, 30s));
        const qint64 shown = lineCount(m_driver->console());
        m_driver->action(u"LogToFile")->trigger();
        QVERIFY(runUntil(
            [&] { return m_driver->message() && lineCount(m_driver->console()) > shown; }, 1s));
        const QString text = m_driver->message()->text();
        QVERIFY2(text.startsWith(QStringLiteral("%1: the console could not be logged (it was "
                                                "stopped while waiting for a reader of the pipe; ")
                                     .arg(pipe.path)),
                 qPrintable(text));
    }

    // Killed, the program leaves in the file every line sent more than a
    // tenth of a second before.
    void killedProgramLeavesItsLines() {
        // Closes the port that init connected, so the child can open the same device.
        m_driver.reset();
        const QString path = file(QStringLiteral("killed.log"));
        QProcess program;
        endWithThisProcess(program);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--logging-window"), m_device->slavePath(), path});
        QByteArray said;
        QVERIFY(runUntil(
            [&] {
                said += program.readAllStandardOutput();
                return said.contains("ready");
            },
            10s));

        QElapsedTimer clock;
        clock.start();
        QList<qint64> sentAt;
        while (clock.elapsed() < 1500) {
            m_device->write("line " + QByteArray::number(sentAt.size()) + "\r\n");
            // Noted after the write, so the line is at least as old as its time says.
            sentAt.append(clock.elapsed());
            runFor(2ms);
        }
        const qint64 killedAt = clock.elapsed();
        // Kept now, for processId is 0 once the process has finished.
        const qint64 pid = program.processId();
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(program.waitForFinished(5000));
        // SIGKILL leaves the program no chance to remove its own lock file; the one it held is
        // counted and cleared away here.
        QCOMPARE(removeLockFilesOf(pid), 1);

        const QList<QByteArray> logged = deviceLinesIn(path);
        qsizetype due = 0;
        // Times never go back, so the count can stop at the first line too recent: killed at 1500,
        // lines noted before 1400 are due.
        while (due < sentAt.size() && sentAt[due] < killedAt - 100)
            ++due;
        QVERIFY2(logged.size() >= due, qPrintable(QStringLiteral("%1 of %2 lines due, %3 sent")
                                                      .arg(logged.size())
                                                      .arg(due)
                                                      .arg(sentAt.size())));
        // Later lines may be there as well, but what is there must run from 0 without a gap.
        for (qsizetype i = 0; i < logged.size(); ++i)
            QCOMPARE(logged[i], "line " + QByteArray::number(i));
    }
};

// The role is chosen before QtTest sees the arguments, which it would not know.
int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--logging-window") == 0)
        return runLoggingWindow(argc, argv);
    QApplication app(argc, argv);
    tst_ConsoleLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_consolelogging.moc"
