#include "terminal/LineGatherer.h"
#include "terminal/LogLines.h"

#include <QtTest>

#include <ctime>

namespace {

using Reads = QList<QByteArray>;

// The lines of the reads as the gatherer hands them on, each read followed by
// the quiet time; `apart` gives each line's bytes and end from a buffer of
// their own, as lines that did not lie together. Times in front of each line
// begun, at the read's number of seconds after 1970.
LogLines gathered(const Reads& reads, bool apart) {
    LogLines lines;
    std::chrono::steady_clock::time_point now{};
    LineGatherer gatherer([&now] { return now; });
    qint64 time = 0;
    bool inLine = false;
    const auto sink = [&](std::span<const DeviceLine> handed) {
        if (!apart) {
            lines.receive(handed, time, true, inLine);
            return;
        }
        QList<QByteArray> own;
        own.reserve(2 * handed.size());
        std::vector<DeviceLine> copied(handed.begin(), handed.end());
        for (DeviceLine& line : copied) {
            own << line.bytes.toByteArray() << line.end.toByteArray();
            line.bytes = own[own.size() - 2];
            line.end = own.last();
        }
        lines.receive(copied, time, true, inLine);
        // What was lent is gone after the hand-over: the lines kept must not need it.
        for (QByteArray& bytes : own)
            bytes.fill('#');
    };
    for (const QByteArray& read : reads) {
        time += 1000;
        gatherer.gather(read, sink);
        now += LineGatherer::quietTime;
        gatherer.takeQuiet(sink);
    }
    return lines;
}

} // namespace

// The lines the window hands the log's thread, and the text made of them
// there: the size and the lines the window counts before the text is made
// are the text's, and lines copied together or apart make the same text.
class tst_LogLines final : public QObject {
    Q_OBJECT
    QByteArray m_zone;

private slots:
    void initTestCase() {
        m_zone = qgetenv("TZ");
        qputenv("TZ", "UTC");
        ::tzset();
    }
    void cleanupTestCase() {
        qputenv("TZ", m_zone);
        ::tzset();
    }

    void textOfTheLines_data();
    void textOfTheLines();
    void markersAmongTheLines();
};

void tst_LogLines::textOfTheLines_data() {
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QByteArray>("text");
    const QByteArray t1 = "1970-01-01 00:00:01.000 ";
    const QByteArray t2 = "1970-01-01 00:00:02.000 ";

    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    row("each end an LF") << Reads{"A\r\nBB\rCCC\n\r\r\nD\r"}
                          << t1 + "A\n" + t1 + "BB\n" + t1 + "CCC\n" + t1 + "\n" + t1 + "D\n";
    row("a line in parts has the time of its first")
        << Reads{"ab", "cd\r\nef"} << t1 + "abcd\n" + t2 + "ef";
    row("a CR LF split by a pause") << Reads{"x\r", "\ny\r"} << t1 + "x\n" + t2 + "y\n";
    row("bytes as received") << Reads{QByteArray("\0\xff\x1b[2J\r", 7)}
                             << t1 + QByteArray("\0\xff\x1b[2J\n", 7);
    row("a long line let go at the gatherer's size")
        << Reads{QByteArray(LineGatherer::fullSize + 10, 'z') + "\r"}
        << t1 + QByteArray(LineGatherer::fullSize + 10, 'z') + "\n";
}

void tst_LogLines::textOfTheLines() {
    QFETCH(Reads, reads);
    QFETCH(QByteArray, text);
    for (const bool apart : {false, true}) {
        const LogLines lines = gathered(reads, apart);
        LocalTime times;
        QVERIFY2(lines.text(times) == text, apart ? "each line apart" : "lines together");
        QCOMPARE(lines.textSize(), text.size());
        QCOMPARE(lines.lineEnds(), text.count('\n'));
    }
}

// A marker carries its time and its LF; the log's end of a line under way is an LF alone.
void tst_LogLines::markersAmongTheLines() {
    const QByteArrayView read = "one\r\ncut";
    DeviceLine received[2];
    received[0].bytes = read.first(3);
    received[0].end = read.sliced(3, 2);
    received[1].bytes = read.sliced(5);
    DeviceLine after[1];
    after[0].bytes = "after";
    LogLines lines;
    bool inLine = false;
    lines.receive(received, 1000, true, inLine);
    QVERIFY(inLine);
    lines.endLine();
    inLine = false;
    lines.addMarker("COM3 (/dev/ttyUSB0) was lost", 61'234);
    lines.receive(after, 62'000, false, inLine);
    const QByteArray expected = "1970-01-01 00:00:01.000 one\n"
                                "1970-01-01 00:00:01.000 cut\n"
                                "[glcdterm 1970-01-01 00:01:01.234] COM3 (/dev/ttyUSB0) was lost\n"
                                "after";
    LocalTime times;
    QCOMPARE(lines.text(times), expected);
    QCOMPARE(lines.textSize(), expected.size());
    QCOMPARE(lines.lineEnds(), 3);
}

QTEST_GUILESS_MAIN(tst_LogLines)
#include "tst_loglines.moc"
