/*
 * Plays reads of device bytes through a LineGatherer on a clock the test moves, and checks what
 * EndedLines offers its taker and which handed lines it reports as taken. Lines reach it by two
 * routes: the sink asks handed() about each line the gatherer gives out, and afterRead() gets the
 * line still held at its CR. `seen` records the offers from both routes, so a line offered by each
 * of them would show up twice.
 */
#include "terminal/EndedLines.h"
#include "terminal/LineGatherer.h"

#include <QtTest>

#include <utility>

namespace {

// Each read after a pause in milliseconds, a quiet part let go when due.
using Reads = QList<std::pair<int, QByteArray>>;

} // namespace

// Between the gatherer and a wait: each ended line offered once, whole, as
// soon as its bytes are known, and the taker's answer given for the line the
// gatherer then ends.
class tst_EndedLines final : public QObject {
    Q_OBJECT
private slots:
    void eachLineOnceWholeAtOnce_data() {
        QTest::addColumn<Reads>("reads");
        QTest::addColumn<QList<QByteArray>>("offered");
        QTest::addColumn<QList<QByteArray>>("taken");
        QTest::newRow("CR LF in one read")
            << Reads{{0, "take\r\n"}} << QList<QByteArray>{"take"} << QList<QByteArray>{"take"};
        QTest::newRow("lines of one read, the last held at its CR")
            << Reads{{0, "a\nt b\r\nt c\r"}} << QList<QByteArray>{"a", "t b", "t c"}
            << QList<QByteArray>{"t b", "t c"};
        // The LF comes after 5 ms, within the gatherer's quiet time, so the line is offered while
        // held and handed over later with its whole end.
        QTest::newRow("held at its CR, its LF later: once")
            << Reads{{0, "t a\r"}, {5, "\n"}} << QList<QByteArray>{"t a"}
            << QList<QByteArray>{"t a"};
        // After 25 ms of quiet the line goes out with its CR alone. The late LF then comes as more
        // of that end, which must not count as a line.
        QTest::newRow("held at its CR, let go quiet, its LF later: once")
            << Reads{{0, "t a\r"}, {25, ""}, {5, "\n"}} << QList<QByteArray>{"t a"}
            << QList<QByteArray>{"t a"};
        QTest::newRow("held at its CR, not taken, the next taken")
            << Reads{{0, "a\r"}, {5, "t b\r\n"}} << QList<QByteArray>{"a", "t b"}
            << QList<QByteArray>{"t b"};
        QTest::newRow("in quiet parts, whole")
            << Reads{{0, "t HEL"}, {25, "L"}, {25, "O\r\n"}} << QList<QByteArray>{"t HELLO"}
            << QList<QByteArray>{"t HELLO"};
        QTest::newRow("too long to know whole")
            << Reads{{0, "t" + QByteArray(LineGatherer::fullSize, 'x')}, {0, "y\r\n"}, {0, "t\r\n"}}
            << QList<QByteArray>{"t"} << QList<QByteArray>{"t"};
        QTest::newRow("a part is not a line")
            << Reads{{0, "t prompt"}, {25, ""}} << QList<QByteArray>{} << QList<QByteArray>{};
    }
    void eachLineOnceWholeAtOnce() {
        QFETCH(Reads, reads);
        QFETCH(QList<QByteArray>, offered);
        QFETCH(QList<QByteArray>, taken);
        std::chrono::steady_clock::time_point now{};
        LineGatherer gatherer([&now] { return now; });
        QList<QByteArray> seen;
        EndedLines ended([&seen](QByteArrayView line) {
            seen.append(line.toByteArray());
            // Lines that begin with "t" are taken, so each row's `taken` is the part of `offered`
            // with that first letter.
            return line.startsWith("t");
        });
        QList<QByteArray> answered;
        const LineGatherer::Sink sink = [&](std::span<const DeviceLine> lines) {
            for (const DeviceLine& line : lines)
                if (ended.handed(line))
                    answered.append(line.earlier.toByteArray() + line.bytes.toByteArray());
        };
        for (const auto& [pause, bytes] : reads) {
            now += std::chrono::milliseconds(pause);
            // The quiet part goes before the new bytes are gathered, or they would join a piece
            // whose time was up.
            gatherer.takeQuiet(sink);
            gatherer.gather(bytes, sink);
            ended.afterRead(gatherer.endingLine());
        }
        // Lets go what is still held, such as "t c", whose answer was given at its CR but is
        // reported when the line is handed over.
        gatherer.endOfStream(sink);
        QCOMPARE(seen, offered);
        QCOMPARE(answered, taken);
    }
};

QTEST_GUILESS_MAIN(tst_EndedLines)
#include "tst_endedlines.moc"
