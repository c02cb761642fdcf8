#include "terminal/ConsoleController.h"
#include "terminal/ConsoleLog.h"
#include "terminal/ShownLines.h"

#include "support/BmpFixture.h"
#include "support/DeviceFlood.h"
#include "support/PtyPort.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Reads = QList<QByteArray>;

// Reads, each followed by the quiet time, through the gatherer into the log,
// as the console takes them.
void logReads(ConsoleLog& log, const Reads& reads) {
    std::chrono::steady_clock::time_point now{};
    LineGatherer gatherer([&now] { return now; });
    const auto sink = [&log](std::span<const DeviceLine> lines) {
        log.received(lines, QDateTime::currentMSecsSinceEpoch());
    };
    for (const QByteArray& read : reads) {
        gatherer.gather(read, sink);
        now += LineGatherer::quietTime;
        gatherer.takeQuiet(sink);
    }
}

// "YYYY-MM-DD HH:MM:SS.mmm ", the time a line begins with.
const QRegularExpression
    timeInFront(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));

// The time in front of a log line, and the line after it.
std::pair<QDateTime, QByteArray> splitTime(const QByteArray& line) {
    constexpr qsizetype length = 23;
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(line.first(length)),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return {time, line.sliced(length + 1)};
}

// Numbered lines of 1 to 60 printable characters, as a chatty device sends them.
QList<QByteArray> deviceLines(int count) {
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i) {
        QByteArray line = QByteArray::number(i) + ':';
        line.append(QByteArray(i % 57, char('a' + i % 26)));
        lines.append(line);
    }
    return lines;
}

// The terminal as the window builds it, with its log.
struct LoggedTerminal {
    LoggedTerminal() { controller.setLog(log); }

    PtyPort pty;
    ConsoleModel Console;
    ConsoleController controller{pty.port, Console};
    ConsoleLog log;
};

QByteArray joined(const QList<QByteArray>& lines, QByteArrayView end) {
    QByteArray all;
    for (const QByteArray& line : lines)
        all.append(line).append(end);
    return all;
}

// More than the log lets wait for its file, and the reads held back from the
// console, the port's buffers and the pty's together.
constexpr qsizetype pastEveryBuffer = ConsoleLog::backlogLimit + 8 * PortCom::readBufferSize;

// A pipe with its reader, which reads only when told to.
struct Fifo {
    explicit Fifo(QString fifoPath)
        : path(std::move(fifoPath)) {
        made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        reader = made ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK) : -1;
    }
    ~Fifo() { closeReader(); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    [[nodiscard]] bool ready() const { return reader >= 0; }
    // Up to `most` bytes of what the pipe holds.
    QByteArray read(qsizetype most = std::numeric_limits<qsizetype>::max()) {
        QByteArray taken;
        char buffer[65536];
        for (qsizetype n;
             taken.size() < most
             && (n = ::read(reader, buffer,
                            size_t(std::min<qsizetype>(sizeof buffer, most - taken.size()))))
                    > 0;)
            taken.append(buffer, n);
        return taken;
    }
    void closeReader() {
        if (reader >= 0)
            ::close(reader);
        reader = -1;
    }

    const QString path;
    bool made = false;
    int reader = -1;
};

// A log on a pipe whose reader never reads, behind a console the device
// floods past every buffer.
struct StalledLog {
    explicit StalledLog(const QString& fifoPath)
        : fifo(fifoPath) {}

    // Starts the log and the flood, and waits until the log is behind; false
    // when either could not be had.
    [[nodiscard]] bool stall() {
        if (!fifo.ready() || !t.pty.open())
            return false;
        t.log.start(fifo.path);
        device.emplace(t.pty.device, joined(sent, "\r\n"));
        return runUntil([&] { return t.log.behind(); }, 30s);
    }

    Fifo fifo;
    LoggedTerminal t;
    const QList<QByteArray> sent = deviceLines(int(pastEveryBuffer / 32));
    std::optional<DeviceFlood> device;
};

// "N lines were not written" in a message, or -1.
qint64 linesNotWritten(const QString& message) {
    static const QRegularExpression count(
        QStringLiteral("; (\\d+) lines? (was|were) not written\\)\\.$"));
    const QRegularExpressionMatch match = count.match(message);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The message of a log given up on `path`, a pipe no one reads, `how` it was:
// "it took nothing for 5 s, waiting", "it was stopped while waiting"...
bool isGivenUpOnThePipe(const QString& message, const QString& path, QLatin1StringView how) {
    return QRegularExpression(
               QStringLiteral("^%1: the console could not be logged \\(%2 for a reader of the "
                              "pipe; \\d+ lines were not written\\)\\.$")
                   .arg(QRegularExpression::escape(path), how))
        .match(message)
        .hasMatch();
}

} // namespace

// The log of the console: what the file holds, as lines come through the port,
// and what a disk that is slow or fails does.
class tst_ConsoleLog final : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    [[nodiscard]] QString file(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void linesAsReceived_data();
    void linesAsReceived();
    void markersStandApart_data();
    void markersStandApart();
    void floodThroughThePort();
    void handOverIsTheLinesNotTheirText();
    void likeTheConsoleWhenTheLinkCloses();
    void slowFileHoldsTheReadingBack();
    void slowFileKeepsTheConsoleMoving();
    void pipeWithoutReaderIsRefused();
    void fileThatTakesNothingEndsTheLog_data();
    void fileThatTakesNothingEndsTheLog();
    void stopWhileTheFileTakesNothing();
    void endWhileTheFileTakesNothing();
    void failedWriteStopsTheLog_data();
    void failedWriteStopsTheLog();
};

void tst_ConsoleLog::linesAsReceived_data() {
    QTest::addColumn<bool>("withTimes");
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QByteArray>("logged"); // "T " stands for each time in front

    for (const bool withTimes : {false, true}) {
        const QByteArray t = withTimes ? "T " : "";
        const auto row = [&](const char* name) -> QTestData& {
            QTestData& data = QTest::newRow(
                qPrintable(QStringLiteral("%1, times %2")
                               .arg(QLatin1StringView(name), withTimes ? u"on" : u"off")));
            data << withTimes;
            return data;
        };
        row("a line ended by CR") << Reads{"OK\r"} << t + "OK\n";
        row("its line end is LF, whatever it was")
            << Reads{"A\rB\r\nC\r\r\nD\n"} << t + "A\n" + t + "B\n" + t + "C\n" + t + "D\n";
        row("lines read together are lines apart, as in the console")
            << Reads{"A\rB\r", "C\r\nD\n"} << t + "A\n" + t + "B\n" + t + "C\n" + t + "D\n";
        row("one byte: an empty line") << Reads{"\r"} << t + "\n";
        row("nothing for an empty read") << Reads{"", "x\r"} << t + "x\n";
        row("Latin-1, C1 and NUL bytes as they are, no pictures")
            << Reads{QByteArray("\xe9\x85\x01\x7f\0\r", 6)}
            << t + QByteArray("\xe9\x85\x01\x7f\0\n", 6);
        row("the screen-clear line in its place")
            << Reads{"a\r", "\x1b[2J\r", "b\r"} << t + "a\n" + t + "\x1b[2J\n" + t + "b\n";
        row("a line let go in parts is one line, with one time")
            << Reads{"abc", "def", "ghi\r"} << t + "abcdefghi\n";
        row("a CR LF split by a pause is one line end")
            << Reads{"ab\r", "\ncd\r"} << t + "ab\n" + t + "cd\n";
        row("a line under way ends with the log") << Reads{"> "} << t + "> \n";
    }
}

void tst_ConsoleLog::linesAsReceived() {
    QFETCH(bool, withTimes);
    QFETCH(Reads, reads);
    QFETCH(QByteArray, logged);
    const QString path = file(QStringLiteral("console.log"));
    writeFile(path, "kept\n");

    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    {
        ConsoleLog log;
        log.setWithTimes(withTimes);
        log.start(path);
        logReads(log, reads);
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QByteArray written = readFile(path);
    // What the file held stays: the log goes after it.
    QVERIFY(written.startsWith("kept\n"));
    written.remove(0, 5);
    if (withTimes) {
        QList<QByteArray> lines = written.split('\n');
        lines.removeLast();
        for (QByteArray& line : lines) {
            QVERIFY2(timeInFront.match(QString::fromLatin1(line)).hasMatch(), line.constData());
            const auto [time, rest] = splitTime(line);
            QVERIFY(time.toMSecsSinceEpoch() >= before && time.toMSecsSinceEpoch() <= after);
            line = "T " + rest;
        }
        written = joined(lines, "\n");
    }
    QCOMPARE(written, logged);
}

void tst_ConsoleLog::markersStandApart_data() {
    QTest::addColumn<bool>("withTimes");
    QTest::newRow("times off") << false;
    QTest::newRow("times on") << true;
}

// A marker line carries its time whether or not the lines do, and breaks a
// line under way, which goes on after it as a line of its own.
void tst_ConsoleLog::markersStandApart() {
    QFETCH(bool, withTimes);
    const QString path = file(QStringLiteral("console.log"));
    {
        ConsoleLog log;
        log.setWithTimes(withTimes);
        log.start(path);
        logReads(log, {"one\r", "cut"});
        log.marker(u"COM3 (/dev/ttyUSB0) was lost");
        logReads(log, {"two\r"});
    }
    const QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.size(), 5);
    const QRegularExpression marker(
        QStringLiteral("^\\[glcdterm \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "
                       "COM3 \\(/dev/ttyUSB0\\) was lost$"));
    QVERIFY2(marker.match(QString::fromLatin1(lines[2])).hasMatch(), lines[2].constData());
    const auto device = [&](int i) { return withTimes ? splitTime(lines[i]).second : lines[i]; };
    QCOMPARE(device(0), "one");
    QCOMPARE(device(1), "cut");
    QCOMPARE(device(3), "two");
    QCOMPARE(lines[4], "");
}

// The log holds what the console holds: a line under way when the link
// closes ends there in both, and each line carries the console's own time.
void tst_ConsoleLog::likeTheConsoleWhenTheLinkCloses() {
    LoggedTerminal t;
    QVERIFY(t.pty.open());
    const QString path = file(QStringLiteral("link.log"));
    t.log.setWithTimes(true);
    t.log.start(path);
    const LineStore& held = t.Console.lines();
    t.pty.device.write("partial");
    QVERIFY(runUntil([&] { return held.arrived(held.last()); }, 5s));
    t.controller.linkClosed();
    t.pty.device.write("next\r\n");
    QVERIFY(runUntil([&] { return lineCount(t.Console) == 2; }, 5s));
    t.log.stop();
    QVERIFY(runUntil([&] { return readFile(path).count('\n') >= 2; }, 5s));

    const QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], QByteArray());
    for (int i = 0; i < 2; ++i) {
        const auto [time, line] = splitTime(lines[i]);
        QCOMPARE(line, held.content(held.first() + i).toByteArray());
        QCOMPARE(time.toMSecsSinceEpoch(), held.arrival(held.first() + i));
    }
    QCOMPARE(receivedLines(t.Console), (QList<QByteArray>{"partial", "next"}));
}

// Every line the device sends reaches the file as sent, in order, with its
// time: each is the console's line with the console's time of it, the date in
// front, though the text of the file is made on the log's own thread.
void tst_ConsoleLog::floodThroughThePort() {
    LoggedTerminal t;
    QVERIFY(t.pty.open());
    const QString path = file(QStringLiteral("flood.log"));
    t.log.setWithTimes(true);
    t.log.start(path);
    const QList<QByteArray> sent = deviceLines(100'000);
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    DeviceFlood device(t.pty.device, joined(sent, "\r\n"));
    QVERIFY(runUntil([&] { return device.done() && lineCount(t.Console) >= sent.size(); }, 60s));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    t.log.stop();
    QVERIFY(runUntil([&] { return readFile(path).count('\n') >= sent.size(); }, 5s));

    QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), sent.size());
    const ShownLines console(t.Console.lines(), {.times = true});
    QCOMPARE(console.last() - console.first(), sent.size());
    qint64 previous = before;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto [time, line] = splitTime(lines[i]);
        QCOMPARE(line, sent[i]);
        const qint64 number = console.first() + i;
        QCOMPARE(lines[i].sliced(11), console.line(number));
        QCOMPARE(time.date(),
                 QDateTime::fromMSecsSinceEpoch(console.store().arrival(number)).date());
        QVERIFY2(time.toMSecsSinceEpoch() >= previous, lines[i].constData());
        previous = time.toMSecsSinceEpoch();
    }
    QVERIFY(previous <= after);
}

// What the window hands the log's thread is the lines as they came, their
// bytes and their times: no time written in front, no LF, nothing the file's
// text needs to be made of but that. The file has them with their times.
void tst_ConsoleLog::handOverIsTheLinesNotTheirText() {
    const QString path = file(QStringLiteral("handed.log"));
    const QList<QByteArray> sent = deviceLines(5000); // a few hand-overs
    const QByteArray read = joined(sent, "\r\n");
    constexpr qint64 arrival = 1'767'225'600'123;
    QList<QByteArray> handed;
    qsizetype bytesHanded = 0;
    qint64 untimed = 0;
    {
        ConsoleLog log;
        log.setWithTimes(true);
        log.watchHandOvers([&](const LogLines& lines) {
            bytesHanded += lines.bytes().size();
            for (const LogLines::Line& line : lines.lines()) {
                handed << lines.bytesOf(line).toByteArray();
                untimed += !line.timed || !line.ended || line.marker || line.time != arrival;
            }
        });
        log.start(path);
        LineGatherer gatherer;
        gatherer.gather(read,
                        [&](std::span<const DeviceLine> lines) { log.received(lines, arrival); });
    }
    QCOMPARE(handed, sent);
    QCOMPARE(untimed, 0);
    QVERIFY2(bytesHanded <= read.size(), qPrintable(QString::number(bytesHanded)));

    const QByteArray time = QDateTime::fromMSecsSinceEpoch(arrival)
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
                                .toLatin1();
    QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), sent.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], time + sent[i]);
}

// A file that takes nothing for a while, a pipe no one reads, stands for a disk
// that cannot keep up: the reading stops, the device is held back, and once the
// file takes again every line is there, in the file and in the console.
void tst_ConsoleLog::slowFileHoldsTheReadingBack() {
    const QString path = file(QStringLiteral("slow.fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    LoggedTerminal t;
    // The writer waits on the pipe; closed, it gives up, and the log can end.
    const auto closeReader = qScopeGuard([&] { ::close(reader); });
    QVERIFY(t.pty.open());
    t.log.start(path);
    const QList<QByteArray> sent = deviceLines(int(pastEveryBuffer / 32));
    DeviceFlood device(t.pty.device, joined(sent, "\r\n"));

    QVERIFY(runUntil([&] { return t.log.behind(); }, 30s));
    const qint64 shown = lineCount(t.Console);
    runFor(300ms);
    QVERIFY(!device.done());
    QCOMPARE(lineCount(t.Console), shown);

    QByteArray logged;
    QSocketNotifier readable(reader, QSocketNotifier::Read);
    connect(&readable, &QSocketNotifier::activated, this, [&] {
        char buffer[65536];
        for (qsizetype n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            logged.append(buffer, n);
    });
    const QByteArray expected = joined(sent, "\n");
    QVERIFY(runUntil([&] { return logged.size() >= expected.size(); }, 60s));
    runFor(ConsoleLog::handOverTime * 4);
    // The file holds the console's lines, and together they are every byte
    // sent. (Where a loaded machine stalls the sending thread for longer than
    // the quiet time mid-line, the console ends the line there: not this
    // test's matter, so only the bytes are compared with what was sent.)
    const QList<QByteArray> lines = receivedLines(t.Console);
    QVERIFY(logged == joined(lines, "\n"));
    QVERIFY(joined(lines, "") == joined(sent, ""));
}

void tst_ConsoleLog::failedWriteStopsTheLog_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full: a file-size limit")
        << QStringLiteral("size") << QStringLiteral("File too large");
    QTest::newRow("the file's folder removed")
        << QStringLiteral("removed") << QStringLiteral("the file or its folder was removed");
    QTest::newRow("no permission")
        << QStringLiteral("permission") << QStringLiteral("Permission denied");
    QTest::newRow("a folder of that name")
        << QStringLiteral("folder") << QStringLiteral("Is a directory");
}

// One message that names the file and says why; the console goes on.
void tst_ConsoleLog::failedWriteStopsTheLog() {
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    if (failure == u"permission" && ::geteuid() == 0)
        QSKIP("root may write anywhere");
    const QString folder = file(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/console.log");
    if (failure == u"permission")
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (failure == u"folder")
        QVERIFY(QDir().mkpath(path));
    constexpr rlim_t sizeLimit = 256 * 1024;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    // A write beyond the limit fails with EFBIG, as on a full disk, instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (failure == u"size") {
        limit.rlim_cur = sizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    LoggedTerminal t;
    QVERIFY(t.pty.open());
    QSignalSpy failed(&t.log, &ConsoleLog::failed);
    t.log.start(path);
    t.pty.device.write("first\r");
    QTRY_COMPARE(lineCount(t.Console), 1);
    if (failure == u"removed") {
        QTRY_COMPARE(readFile(path), QByteArray("first\n"));
        QVERIFY(QDir(folder).removeRecursively());
    }
    const QList<QByteArray> more = deviceLines(20'000); // well over the size limit
    DeviceFlood device(t.pty.device, joined(more, "\r\n"));
    QVERIFY(
        runUntil([&] { return device.done() && lineCount(t.Console) == 1 + more.size(); }, 30s));
    runFor(200ms);

    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(),
             QStringLiteral("%1: the console could not be logged (%2).").arg(path, reason));
    QVERIFY(!t.log.running());
    QVERIFY(t.log.path().isEmpty());
    QVERIFY(!t.log.behind());
    QCOMPARE(receivedLines(t.Console).last(), more.last());
    if (failure == u"size")
        QVERIFY(QFileInfo(path).size() <= qint64(sizeLimit));
}

// While the file is slower than the device, the console takes as much as the
// file took since, not nothing until the backlog has drained: each little the
// reader takes lets more lines into the console, and every line reaches the
// file, in order.
void tst_ConsoleLog::slowFileKeepsTheConsoleMoving() {
    Fifo fifo(file(QStringLiteral("slow.fifo")));
    QVERIFY(fifo.ready());
    LoggedTerminal t;
    QVERIFY(t.pty.open());
    t.log.start(fifo.path);
    const QList<QByteArray> sent = deviceLines(int(pastEveryBuffer / 32));
    DeviceFlood device(t.pty.device, joined(sent, "\r\n"));

    // Far less at a time than the log lets wait.
    constexpr qsizetype step = ConsoleLog::backlogLimit / 16;
    QByteArray logged;
    for (int i = 0; i < 32; ++i) {
        QVERIFY2(runUntil([&] { return t.log.behind(); }, 30s), qPrintable(QString::number(i)));
        const qint64 shown = lineCount(t.Console);
        logged += fifo.read(step);
        QVERIFY2(runUntil([&] { return lineCount(t.Console) > shown; }, 2s),
                 qPrintable(QString::number(i)));
    }
    QSocketNotifier readable(fifo.reader, QSocketNotifier::Read);
    connect(&readable, &QSocketNotifier::activated, this, [&] { logged += fifo.read(); });
    const qsizetype expected = joined(sent, "\n").size();
    QVERIFY(runUntil([&] { return logged.size() >= expected; }, 60s));
    runFor(ConsoleLog::handOverTime * 4);
    // As in slowFileHoldsTheReadingBack, only the bytes are compared with what was sent.
    const QList<QByteArray> lines = receivedLines(t.Console);
    QVERIFY(logged == joined(lines, "\n"));
    QVERIFY(joined(lines, "") == joined(sent, ""));
}

// Opening never waits for a reader: a pipe that no one reads is refused at
// once, and the console goes on.
void tst_ConsoleLog::pipeWithoutReaderIsRefused() {
    const QString path = file(QStringLiteral("unread.fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    LoggedTerminal t;
    QVERIFY(t.pty.open());
    QSignalSpy failed(&t.log, &ConsoleLog::failed);
    t.log.start(path);
    QVERIFY(runUntil([&] { return !failed.isEmpty(); }, 1s));
    QCOMPARE(failed[0][0].toString(),
             QStringLiteral("%1: the console could not be logged (no program reads the pipe).")
                 .arg(path));
    QVERIFY(!t.log.running());
    t.pty.device.write("after\r");
    QVERIFY(runUntil([&] { return receivedLines(t.Console) == QList<QByteArray>{"after"}; }, 5s));
}

void tst_ConsoleLog::fileThatTakesNothingEndsTheLog_data() {
    QTest::addColumn<qsizetype>("readFirst");
    QTest::newRow("a reader that never reads") << qsizetype(0);
    QTest::newRow("a reader that reads, then stops") << qsizetype(256 * 1024);
}

// The log gives up on a file that took nothing for its stall time, with one
// message that counts the lines it did not take, and the console takes every
// line again.
void tst_ConsoleLog::fileThatTakesNothingEndsTheLog() {
    QFETCH(qsizetype, readFirst);
    Fifo fifo(file(QStringLiteral("stalled.fifo")));
    QVERIFY(fifo.ready());
    LoggedTerminal t;
    QVERIFY(t.pty.open());
    QSignalSpy failed(&t.log, &ConsoleLog::failed);
    qint64 shownAtFailure = -1;
    connect(&t.log, &ConsoleLog::failed, this, [&] { shownAtFailure = lineCount(t.Console); });
    t.log.start(fifo.path);
    const QList<QByteArray> sent = deviceLines(int(pastEveryBuffer / 32));
    DeviceFlood device(t.pty.device, joined(sent, "\r\n"));
    QByteArray logged;
    QVERIFY(runUntil(
        [&] {
            logged += fifo.read();
            return logged.size() >= readFirst;
        },
        30s));

    // The stall time, and a second for a loaded machine.
    QVERIFY(runUntil([&] { return !failed.isEmpty(); }, ConsoleLog::stallTime + 1s));
    const QString message = failed[0][0].toString();
    QVERIFY2(isGivenUpOnThePipe(message, fifo.path,
                                QLatin1StringView("it took nothing for 5 s, waiting")),
             qPrintable(message));
    QVERIFY(!t.log.running());
    logged += fifo.read();
    QCOMPARE(logged.count('\n') + linesNotWritten(message), shownAtFailure);
    QVERIFY(joined(sent, "\n").startsWith(logged));

    QVERIFY(runUntil([&] { return device.done() && lineCount(t.Console) == sent.size(); }, 60s));
    QCOMPARE(failed.size(), 1);
}

// Stopped, the log lets go of a file that takes nothing at once, not after
// its stall time, and says what it did not write.
void tst_ConsoleLog::stopWhileTheFileTakesNothing() {
    StalledLog stalled(file(QStringLiteral("stopped.fifo")));
    LoggedTerminal& t = stalled.t;
    QSignalSpy failed(&t.log, &ConsoleLog::failed);
    QVERIFY(stalled.stall());
    const qint64 shown = lineCount(t.Console);

    t.log.stop();
    QVERIFY(runUntil([&] { return !failed.isEmpty() && lineCount(t.Console) > shown; }, 1s));
    const QString message = failed[0][0].toString();
    QVERIFY2(isGivenUpOnThePipe(message, stalled.fifo.path,
                                QLatin1StringView("it was stopped while waiting")),
             qPrintable(message));
    QCOMPARE(stalled.fifo.read().count('\n') + linesNotWritten(message), shown);
    QVERIFY(runUntil(
        [&] { return stalled.device->done() && lineCount(t.Console) == stalled.sent.size(); },
        60s));
    QCOMPARE(failed.size(), 1);
}

// Ended, as with the window, the log gives its file no more than its closing
// time, and counts the lines the file did not take.
void tst_ConsoleLog::endWhileTheFileTakesNothing() {
    StalledLog stalled(file(QStringLiteral("ended.fifo")));
    LoggedTerminal& t = stalled.t;
    QVERIFY(stalled.stall());
    const qint64 shown = lineCount(t.Console);

    QElapsedTimer clock;
    clock.start();
    const QString left = t.log.end();
    QVERIFY2(clock.elapsed() < (ConsoleLog::closingTime + 200ms).count(),
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(isGivenUpOnThePipe(left, stalled.fifo.path,
                                QLatin1StringView("it was ended while waiting")),
             qPrintable(left));
    QCOMPARE(stalled.fifo.read().count('\n') + linesNotWritten(left), shown);
}

QTEST_MAIN(tst_ConsoleLog)
#include "tst_consolelog.moc"
