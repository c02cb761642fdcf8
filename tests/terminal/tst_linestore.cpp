#include "support/HeapUse.h"

#include "terminal/ConsoleLines.h"
#include "terminal/LineStore.h"

#include <QtTest>

namespace {
using Lines = QList<QByteArray>;

QStringList shownLines(const LineStore& store) {
    QStringList shown;
    for (qint64 n = store.first(); n < store.last(); ++n)
        shown << shownCells(store.content(n));
    return shown;
}

Lines keptBytes(const LineStore& store) {
    Lines kept;
    for (qint64 n = store.first(); n < store.last(); ++n)
        kept << store.bytes(n).toByteArray();
    return kept;
}

// Every byte held, line ends and the open line's waiting CRs included.
QByteArray allBytes(const LineStore& store) {
    QByteArray all;
    for (qint64 n = store.first(); n <= store.last(); ++n)
        all += store.bytes(n);
    return all;
}

// Line `n`, its number first, filled out to `width` characters when it is shorter.
QByteArray numbered(qint64 n, qsizetype width) {
    QByteArray line = "line " + QByteArray::number(n);
    if (line.size() < width)
        line.append(width - line.size(), 'x');
    return line + "\r\n";
}
} // namespace

class tst_LineStore final : public QObject {
    Q_OBJECT
private slots:
    void lineDisplay_data();
    void lineDisplay();
    void rowsAtTheWrap_data();
    void rowsAtTheWrap();
    void oldestLinesGoAtTheBound_data();
    void oldestLinesGoAtTheBound();
    void memoryFlatAcrossFills();
    void longLinesKeptWithinTheByteBound();
    void lineBeyondTheLongestEndsThere();
    void longLineInPiecesStaysWhole();
    void everyByteIsKept();
    void eraseTakesBackTheLastByte();
    void clearEmptiesAndNumberingGoesOn();
    void eachLineKeepsTheTimeOfItsFirstByte();
};

// Each case: the text in the pieces it was appended in, the lines it shows
// (tabs widened), the bytes each line keeps and what the open line shows.
void tst_LineStore::lineDisplay_data() {
    QTest::addColumn<Lines>("pieces");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Lines>("kept");
    QTest::addColumn<QString>("open");

    QTest::newRow("CR LF") << Lines{"OK\r\n"} << QStringList{"OK"} << Lines{"OK\r\n"} << QString();
    QTest::newRow("CR CR LF is one line end")
        << Lines{"OK\r\r\n"} << QStringList{"OK"} << Lines{"OK\r\r\n"} << QString();
    QTest::newRow("line, then its CR LF appended apart")
        << Lines{"OK\r", "\r\n"} << QStringList{"OK"} << Lines{"OK\r\r\n"} << QString();
    QTest::newRow("CR, then LF appended apart")
        << Lines{"OK\r", "\n"} << QStringList{"OK"} << Lines{"OK\r\n"} << QString();
    QTest::newRow("lone CR ends a line")
        << Lines{"A\rB\r\n"} << QStringList{"A", "B"} << Lines{"A\r", "B\r\n"} << QString();
    QTest::newRow("lone LF ends a line")
        << Lines{"A\nB\r\n"} << QStringList{"A", "B"} << Lines{"A\n", "B\r\n"} << QString();
    QTest::newRow("two lone CRs are an empty line")
        << Lines{"A\r\rB\r\n"} << QStringList{"A", "", "B"} << Lines{"A\r", "\r", "B\r\n"}
        << QString();
    QTest::newRow("LF CR: two line ends") << Lines{"A\n\rB\r\n"} << QStringList{"A", "", "B"}
                                          << Lines{"A\n", "\r", "B\r\n"} << QString();
    QTest::newRow("TAB to the next multiple of 8")
        << Lines{"A\tB\r\n\t\tC\r\n"} << QStringList{"A       B", "                C"}
        << Lines{"A\tB\r\n", "\t\tC\r\n"} << QString();
    QTest::newRow("NUL") << Lines{QByteArray("A\0B\r\n", 5)} << QStringList{u"A\u2400B"_qs}
                         << Lines{QByteArray("A\0B\r\n", 5)} << QString();
    QTest::newRow("ESC") << Lines{"\x1b[2J\r\n"} << QStringList{u"\u238b[2J"_qs}
                         << Lines{"\x1b[2J\r\n"} << QString();
    QTest::newRow("0x80") << Lines{"A\x80"
                                   "B\r\n"}
                          << QStringList{u"A\ufffdB"_qs}
                          << Lines{"A\x80"
                                   "B\r\n"}
                          << QString();
    QTest::newRow("0xAD") << Lines{"A\xad"
                                   "B\r\n"}
                          << QStringList{u"A-B"_qs}
                          << Lines{"A\xad"
                                   "B\r\n"}
                          << QString();
    QTest::newRow("a chunk holding 3 lines")
        << Lines{"ONE\r\nTWO\r\nTHREE\r\r\n"} << QStringList{"ONE", "TWO", "THREE"}
        << Lines{"ONE\r\n", "TWO\r\n", "THREE\r\r\n"} << QString();
    QTest::newRow("text with no end stays open") << Lines{"ONE\r\nTW", "O"} << QStringList{"ONE"}
                                                 << Lines{"ONE\r\n"} << QStringLiteral("TWO");
    QTest::newRow("a CR at the end waits for what follows")
        << Lines{"ONE\r"} << QStringList{} << Lines{} << QStringLiteral("ONE");
}

void tst_LineStore::lineDisplay() {
    QFETCH(Lines, pieces);
    QFETCH(QStringList, shown);
    QFETCH(Lines, kept);
    QFETCH(QString, open);

    LineStore store;
    for (const QByteArray& piece : pieces)
        store.append(piece);
    QCOMPARE(shownLines(store), shown);
    QCOMPARE(keptBytes(store), kept);
    QCOMPARE(shownCells(store.content(store.last())), open);
    QCOMPARE(allBytes(store), pieces.join());
}

void tst_LineStore::rowsAtTheWrap_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("wrap");
    QTest::addColumn<QList<qsizetype>>("rows");

    QTest::newRow("empty line takes a row")
        << QByteArray("\r\n") << qsizetype(10) << QList<qsizetype>{1, 1};
    QTest::newRow("exactly the width")
        << QByteArray("0123456789\r\n") << qsizetype(10) << QList<qsizetype>{1, 1};
    QTest::newRow("one more than the width")
        << QByteArray("0123456789A\r\n") << qsizetype(10) << QList<qsizetype>{2, 1};
    QTest::newRow("tabs widen the line")
        << QByteArray("\t\t\tX\r\n") << qsizetype(10) << QList<qsizetype>{3, 1};
    QTest::newRow("open line wraps too")
        << QByteArray("A\r\n0123456789012345678901") << qsizetype(10) << QList<qsizetype>{1, 3};
}

void tst_LineStore::rowsAtTheWrap() {
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, wrap);
    QFETCH(QList<qsizetype>, rows);

    LineStore store;
    store.append(text);
    store.setWrap(wrap);
    QList<qsizetype> counted;
    qint64 total = 0;
    for (qint64 n = store.first(); n <= store.last(); ++n) {
        counted << store.rows(n);
        total += store.rows(n);
    }
    QCOMPARE(counted, rows);
    QCOMPARE(store.rows(), total);
    // The count kept up as lines came equals the count made afresh.
    LineStore wrappedFirst;
    wrappedFirst.setWrap(wrap);
    wrappedFirst.append(text);
    QCOMPARE(wrappedFirst.rows(), total);
}

void tst_LineStore::oldestLinesGoAtTheBound_data() {
    QTest::addColumn<qsizetype>("width");
    QTest::addColumn<qint64>("extra");
    QTest::newRow("short lines, a few beyond") << qsizetype(0) << qint64(10);
    // The bound in bytes must not come first for lines of this length.
    QTest::newRow("80 characters, 1,200,000 fed") << qsizetype(80) << qint64(200'000);
}

void tst_LineStore::oldestLinesGoAtTheBound() {
    QFETCH(qsizetype, width);
    QFETCH(qint64, extra);
    LineStore store;
    store.setWrap(80);
    for (qint64 n = 0; n < LineStore::scrollbackLines + extra; ++n)
        store.append(numbered(n, width));
    QCOMPARE(store.last() - store.first(), LineStore::scrollbackLines);
    QCOMPARE(store.first(), extra);
    QCOMPARE(store.bytes(store.first()), numbered(extra, width));
    QCOMPARE(store.bytes(store.last() - 1),
             numbered(LineStore::scrollbackLines + extra - 1, width));
    QCOMPARE(store.rows(), LineStore::scrollbackLines + 1);
    qint64 characters = 0;
    for (qint64 n = store.first(); n < store.last(); ++n)
        characters += store.content(n).size() + 1;
    QCOMPARE(store.characters(), characters);
}

// Once full, a store that keeps taking lines holds its memory: the blocks of
// the oldest lines are reused, not kept.
void tst_LineStore::memoryFlatAcrossFills() {
    LineStore store;
    const QByteArray line = QByteArray(40, 'x') + "\r\n";
    QList<qint64> heap;
    for (int fill = 0; fill < 3; ++fill) {
        for (qint64 n = 0; n < LineStore::scrollbackLines; ++n)
            store.append(line);
        heap << heapBytesInUse();
    }
    QCOMPARE(store.last() - store.first(), LineStore::scrollbackLines);
    const qint64 slack = 2 * LineStore::blockSize;
    QVERIFY2(heap[2] - heap[1] < slack && heap[1] - heap[0] < slack,
             qPrintable(QStringLiteral("heap after each fill: %1, %2, %3 bytes")
                            .arg(heap[0])
                            .arg(heap[1])
                            .arg(heap[2])));
}

void tst_LineStore::longLinesKeptWithinTheByteBound() {
    LineStore store;
    const qsizetype length = 1024 * 1024;
    const int lines = int(LineStore::scrollbackBytes / length) + 3;
    for (int i = 0; i < lines; ++i)
        store.append(QByteArray(length, char('a' + i % 26)) + "\r\n");
    QVERIFY(store.size() <= LineStore::scrollbackBytes);
    QVERIFY(store.last() - store.first() < lines);
    QCOMPARE(store.content(store.last() - 1), QByteArray(length, char('a' + (lines - 1) % 26)));
}

void tst_LineStore::lineBeyondTheLongestEndsThere() {
    LineStore store;
    store.append(QByteArray(LineStore::longestLine + 10, 'x'));
    QCOMPARE(store.last() - store.first(), 1);
    QCOMPARE(store.content(store.first()).size(), LineStore::longestLine);
    QCOMPARE(store.bytes(store.first()).size(), LineStore::longestLine);
    QCOMPARE(store.content(store.last()), QByteArray(10, 'x'));
}

// A line that grows in pieces moves to a larger block as it must, and loses nothing.
void tst_LineStore::longLineInPiecesStaysWhole() {
    LineStore store;
    store.append("before\r\n");
    QByteArray line(5'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        line[i] = char('a' + (i * 7 + i / 26) % 26);
    for (qsizetype at = 0; at < line.size(); at += 4096)
        store.append(QByteArrayView(line).sliced(at, std::min<qsizetype>(4096, line.size() - at)));
    store.append("\r\nafter\r\n");
    QCOMPARE(store.last() - store.first(), 3);
    QCOMPARE(store.content(store.first()), "before");
    QVERIFY(store.content(store.first() + 1) == line);
    QCOMPARE(store.content(store.first() + 2), "after");
}

void tst_LineStore::everyByteIsKept() {
    LineStore store;
    QByteArray sent;
    for (int i = 0; i < 256; ++i)
        sent += char(i);
    sent += "\r\r\nA\nB\rC";
    store.append(sent);
    QCOMPARE(allBytes(store), sent);
}

void tst_LineStore::eraseTakesBackTheLastByte() {
    LineStore store;
    store.setWrap(4);
    store.append("OK\r\nab\tc");
    QCOMPARE(store.rows(), 1 + 3);
    store.eraseLast();
    QCOMPARE(store.content(store.last()), "ab\t");
    QCOMPARE(store.rows(), 1 + 2);
    store.eraseLast();
    store.eraseLast();
    store.eraseLast();
    store.eraseLast();
    QCOMPARE(store.content(store.last()), "");
    QCOMPARE(keptBytes(store), Lines{"OK\r\n"});
    QCOMPARE(store.characters(), 3);
}

void tst_LineStore::clearEmptiesAndNumberingGoesOn() {
    LineStore store;
    store.append("ONE\r\nTWO\r\nTH");
    const qint64 openBefore = store.last();
    store.clear();
    QVERIFY(store.first() > openBefore);
    QCOMPARE(store.first(), store.last());
    QCOMPARE(store.content(store.last()), "");
    QCOMPARE(store.characters(), 0);
    QCOMPARE(store.droppedCharacters(), 4 + 4 + 2);
    store.append("AFTER\r\n");
    QCOMPARE(keptBytes(store), Lines{"AFTER\r\n"});
}

// A line's time is that of the read that brought its first byte, a line end
// included; a line that goes on in a later read keeps it.
void tst_LineStore::eachLineKeepsTheTimeOfItsFirstByte() {
    LineStore store;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() + 1000;
    store.append("one\r\ntw", now);
    store.append("o\r", now + 10);
    store.append("\n\r\nthree", now + 20);
    store.append("\r\n", now + 30);
    QCOMPARE(store.last() - store.first(), 4);
    const qint64 n = store.first();
    QCOMPARE(store.arrival(n), now);
    QCOMPARE(store.arrival(n + 1), now);
    QCOMPARE(store.arrival(n + 2), now + 20);
    QCOMPARE(store.arrival(n + 3), now + 20);
    QVERIFY(!store.arrived(n + 4));
    // Times of a clock set back before the store was made show as its making.
    store.append("back\r\n", now - 3'600'000);
    QVERIFY(store.arrival(n + 4) >= now - 1000 - 5'000);
    QVERIFY(store.arrival(n + 4) <= now);
}

QTEST_GUILESS_MAIN(tst_LineStore)
#include "tst_linestore.moc"
