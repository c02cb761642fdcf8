/*
 * Drives a ChunkGatherer with made-up reads and a clock moved by hand, so the timing checks are
 * exact and need no waiting. gather() takes a read and gives back the chunks that are ready,
 * untilQuiet() tells how long a held piece still has to wait, and takeQuiet() hands that piece
 * over once the time is up. The tests cover three reasons for a chunk to leave: a line end, 20 ms
 * without a read, and a length of 4096 bytes.
 */
#include "terminal/ChunkGatherer.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {
// A clock that moves only when the test says so.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    void advance(std::chrono::milliseconds by) { now += by; }
};

using Chunks = QList<ReceivedChunk>;
using Reads = QList<QByteArray>;

// A chunk sent off for its length, without a line end; the flag tells it from a finished line with
// the same bytes.
ReceivedChunk cut(QByteArray bytes) { return {std::move(bytes), true}; }
} // namespace

class tst_ChunkGatherer final : public QObject {
    Q_OBJECT
private slots:
    void init();

    void readEndingMidLineJoinsTheNext();
    void readEndingInLineEndGoesAtOnce_data();
    void readEndingInLineEndGoesAtOnce();
    void heldPieceGoesAfterQuiet();
    void everyReadRestartsTheQuiet();
    void heldPieceGoesBeforeAReadAfterQuiet();
    void emptyReadChangesNothing();
    void lineEndSplitBetweenReads_data();
    void lineEndSplitBetweenReads();
    void lateReadContinuesTheHeldLine();
    void fullGathering_data();
    void fullGathering();

private:
    FakeClock m_clock;
    std::optional<ChunkGatherer> m_gatherer;
};

void tst_ChunkGatherer::init() {
    m_clock = {};
    // The gatherer asks this function for the time, so advancing m_clock is seen at its next call.
    // Each test and each data row starts with a new gatherer that holds nothing.
    m_gatherer.emplace([this] { return m_clock.now; });
}

void tst_ChunkGatherer::readEndingMidLineJoinsTheNext() {
    QCOMPARE(m_gatherer->gather("HEL"), Chunks{});
    m_clock.advance(5ms);
    QCOMPARE(m_gatherer->gather("LO\r"), Chunks{"HELLO\r"});
    // No value means that nothing is held, so there is no quiet time to wait for.
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
}

void tst_ChunkGatherer::readEndingInLineEndGoesAtOnce_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    QTest::newRow("CR") << QByteArray("ONE\r") << QByteArray("TWO\r");
    QTest::newRow("LF") << QByteArray("ONE\n") << QByteArray("TWO\n");
    QTest::newRow("CR LF") << QByteArray("ONE\r\n") << QByteArray("TWO\r\n");
    // One read gives one chunk here: the CR after A does not split it, since the read as a whole
    // ends in a line end.
    QTest::newRow("inner CR stays inside") << QByteArray("A\rB\r") << QByteArray("C\r");
}

void tst_ChunkGatherer::readEndingInLineEndGoesAtOnce() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);

    QCOMPARE(m_gatherer->gather(first), Chunks{first});
    m_clock.advance(1ms);
    QCOMPARE(m_gatherer->gather(second), Chunks{second});
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
}

void tst_ChunkGatherer::heldPieceGoesAfterQuiet() {
    QCOMPARE(m_gatherer->gather("> "), Chunks{});
    QCOMPARE(m_gatherer->untilQuiet(), 20ms);
    m_clock.advance(19ms);
    QCOMPARE(m_gatherer->untilQuiet(), 1ms);
    // After 19 of the 20 ms the piece is still held, and asking for it does not disturb it.
    QCOMPARE(m_gatherer->takeQuiet(), std::nullopt);
    m_clock.advance(1ms);
    // The limit is inclusive: at exactly 20 ms the piece is due.
    QCOMPARE(m_gatherer->untilQuiet(), 0ms);
    QCOMPARE(m_gatherer->takeQuiet(), QByteArray("> "));
    // Taking the piece empties the gatherer, so it cannot come out twice.
    QCOMPARE(m_gatherer->takeQuiet(), std::nullopt);
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
}

void tst_ChunkGatherer::everyReadRestartsTheQuiet() {
    QCOMPARE(m_gatherer->gather("A"), Chunks{});
    m_clock.advance(15ms);
    QCOMPARE(m_gatherer->gather("B"), Chunks{});
    m_clock.advance(15ms);
    // 30 ms have passed since A but only 15 since B. Counted from A, the piece would have been due
    // at 20 ms; counted from B, 5 ms are left.
    QCOMPARE(m_gatherer->takeQuiet(), std::nullopt);
    QCOMPARE(m_gatherer->untilQuiet(), 5ms);
    m_clock.advance(5ms);
    QCOMPARE(m_gatherer->takeQuiet(), QByteArray("AB"));
}

void tst_ChunkGatherer::heldPieceGoesBeforeAReadAfterQuiet() {
    QCOMPARE(m_gatherer->gather("PROMPT>"), Chunks{});
    m_clock.advance(25ms);
    // The prompt had been quiet for 25 ms, so it leaves as a chunk of its own, ahead of the line,
    // though takeQuiet() was not called in between.
    QCOMPARE(m_gatherer->gather("OK\r"), (Chunks{"PROMPT>", "OK\r"}));
    QCOMPARE(m_gatherer->gather("X"), Chunks{});
    m_clock.advance(20ms);
    // Exactly 20 ms is enough here too. X leaves alone, and Y is held with a full quiet time of
    // its own.
    QCOMPARE(m_gatherer->gather("Y"), Chunks{"X"});
    QCOMPARE(m_gatherer->untilQuiet(), 20ms);
}

void tst_ChunkGatherer::lineEndSplitBetweenReads_data() {
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<Chunks>("chunks");
    // The CR has already ended the line and sent it off, so the LF that follows is the rest of the
    // same line end and is dropped.
    QTest::newRow("CR, then LF") << Reads{"OK\r", "\n"} << Chunks{"OK\r"};
    QTest::newRow("CR, then LF and a line")
        << Reads{"OK\r", "\nNEXT\r"} << Chunks{"OK\r", "NEXT\r"};
    // Only an LF after a CR is dropped; after another LF it ends an empty line.
    QTest::newRow("LF, then LF: an empty line") << Reads{"OK\n", "\n"} << Chunks{"OK\n", "\n"};
    QTest::newRow("CR, then a line, then LF") << Reads{"A\r", "B\r", "\n"} << Chunks{"A\r", "B\r"};
    // B came between the CR and the LF, so the LF ends B's line and must not be dropped.
    QTest::newRow("CR, then a piece, then LF") << Reads{"A\r", "B", "\n"} << Chunks{"A\r", "B\n"};
}

void tst_ChunkGatherer::lineEndSplitBetweenReads() {
    QFETCH(Reads, reads);
    QFETCH(Chunks, chunks);
    Chunks gathered;
    for (const QByteArray& read : reads) {
        gathered += m_gatherer->gather(read);
        // Far below the quiet time, so that no piece leaves for being quiet.
        m_clock.advance(1ms);
    }
    QCOMPARE(gathered, chunks);
}

// The window was busy past the quiet time while the device went on sending:
// the line was not quiet, and the late read is its rest.
void tst_ChunkGatherer::lateReadContinuesTheHeldLine() {
    QCOMPARE(m_gatherer->gather("HEL"), Chunks{});
    m_clock.advance(30ms);
    // Without this call the next read would come 30 ms after HEL, and HEL would be split off as a
    // chunk of its own.
    m_gatherer->restartQuiet();
    QCOMPARE(m_gatherer->takeQuiet(), std::nullopt);
    QCOMPARE(m_gatherer->gather("LO\r"), Chunks{"HELLO\r"});
}

void tst_ChunkGatherer::emptyReadChangesNothing() {
    QCOMPARE(m_gatherer->gather({}), Chunks{});
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
    QCOMPARE(m_gatherer->gather("A"), Chunks{});
    m_clock.advance(15ms);
    // An empty read does not restart the quiet time: A is due at 15 + 5 = 20 ms after it came.
    QCOMPARE(m_gatherer->gather({}), Chunks{});
    m_clock.advance(5ms);
    QCOMPARE(m_gatherer->takeQuiet(), QByteArray("A"));
}

void tst_ChunkGatherer::fullGathering_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QByteArray>("held");

    const auto run = [](qsizetype n, char c = 'x') { return QByteArray(n, c); };
    QTest::newRow("one short of full is held") << Reads{run(4095)} << Chunks{} << run(4095);
    QTest::newRow("full without line end goes whole, cut")
        << Reads{run(4096)} << Chunks{cut(run(4096))} << QByteArray();
    QTest::newRow("filled by the next read")
        << Reads{run(4000), run(96, 'y')} << Chunks{cut(run(4000) + run(96, 'y'))} << QByteArray();
    QTest::newRow("the cut line goes on in the next read")
        << Reads{run(4096), "y\r"} << Chunks{cut(run(4096)), "y\r"} << QByteArray();
    // 4 + 4092 bytes make 4096, which is full. What ends in a line end goes as an ordinary chunk,
    // and the 4092 bytes after it are held.
    QTest::newRow("cut after the last line end")
        << Reads{"A\rB\n" + run(4092)} << Chunks{"A\rB\n"} << run(4092);
    // 4000 + 2 + 200 bytes are past full, so the held piece leaves together with the line end that
    // completes it.
    QTest::newRow("cut in the read after a held piece")
        << Reads{run(4000), "y\r" + run(200, 'z')} << Chunks{run(4000) + "y\r"} << run(200, 'z');
    // A finished line is not split at 4096: all 4097 bytes go in one chunk that is not marked as
    // cut.
    QTest::newRow("cut after the last line end of a long read")
        << Reads{run(4096) + "\r" + run(10, 'y')} << Chunks{run(4096) + "\r"} << run(10, 'y');
    // The 5000 bytes left after the first line are themselves over 4096, so they go at once
    // instead of being held.
    QTest::newRow("rest still full after the cut goes whole, cut")
        << Reads{"A\n" + run(5000)} << Chunks{"A\n", cut(run(5000))} << QByteArray();
    // The limit decides when bytes leave, not how big a chunk is: 10000 bytes stay in one piece.
    QTest::newRow("a huge read without line end goes whole, cut")
        << Reads{run(10000)} << Chunks{cut(run(10000))} << QByteArray();
    QTest::newRow("a long read ending a line goes whole")
        << Reads{run(3000), run(3000) + "\r"} << Chunks{run(6000) + "\r"} << QByteArray();
}

void tst_ChunkGatherer::fullGathering() {
    QFETCH(Reads, reads);
    QFETCH(Chunks, chunks);
    QFETCH(QByteArray, held);

    Chunks gathered;
    // The clock stands still between these reads, so length and line ends alone decide what
    // leaves.
    for (const QByteArray& read : reads)
        gathered += m_gatherer->gather(read);
    QCOMPARE(gathered, chunks);
    m_clock.advance(ChunkGatherer::quietTime);
    // Whatever was still held comes out now; an empty array stands for nothing held.
    QCOMPARE(m_gatherer->takeQuiet().value_or(QByteArray()), held);
}

QTEST_GUILESS_MAIN(tst_ChunkGatherer)
#include "tst_chunkgatherer.moc"
