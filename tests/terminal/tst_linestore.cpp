/*
 * Feeds a LineStore with device bytes, typed text, late line ends and marker rows, then reads it
 * back by line number and compares it with what went in. Lines from first() up to last() - 1 have
 * ended, and last() is the line still open, empty when nothing came after the last end; a loop
 * here stops before last() or takes it in, depending on whether open text counts. Numbers go on
 * rising as old lines are dropped or the store is cleared. Totals such as rows() and characters()
 * are checked against sums made line by line.
 */
#include "support/HeapUse.h"
#include "support/PlayedReads.h"

#include "terminal/Characters.h"
#include "terminal/ConsoleLines.h"
#include "terminal/LineGatherer.h"
#include "terminal/LineStore.h"
#include "terminal/Traitement.h"

#include <QtTest>

namespace {
using Lines = QList<QByteArray>;
// What happens to the store, in order: t typed, d a read from the device, m
// the rest of the last line end from the device, k a marker row.
using Steps = QList<std::pair<char, QByteArray>>;

// The line as its cells show it, walked from its start: one character for
// each column, a TAB as the spaces up to its tab stop.
QString cellsOf(QByteArrayView content) {
    // The length of the string so far is the column reached, which is why each byte must add
    // exactly one character per column. After "A" the column is 1, so a TAB adds 8 - 1 = 7 spaces.
    QString cells;
    for (const char byte : content) {
        if (byte == '\t')
            cells.append(QString(nextColumn(cells.size(), byte) - cells.size(), u' '));
        else
            cells.append(shownCharacter(uchar(byte)));
    }
    return cells;
}

// Leaves out the open line at last(), so a test that cares about unfinished text must look at that
// line as well.
QStringList shownLines(const LineStore& store) {
    QStringList shown;
    for (qint64 n = store.first(); n < store.last(); ++n)
        shown << cellsOf(store.content(n));
    return shown;
}

// Line ends are included and the open line is not. Each line is copied out, so the list stays
// valid when the store changes afterwards.
Lines keptBytes(const LineStore& store) {
    Lines kept;
    for (qint64 n = store.first(); n < store.last(); ++n)
        kept << store.bytes(n).toByteArray();
    return kept;
}

// Every byte held, line ends included.
QByteArray allBytes(const LineStore& store) {
    // Runs up to and including last(), so text without an end counts too and the result can be
    // compared with the whole input joined together.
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

// TABs and letters, mixed, so that the columns are not the bytes.
QByteArray longTabLine() {
    // A letter stands at every third byte and two TABs follow it, so three bytes take 16 columns:
    // the letter and the first TAB fill 8, the second TAB another 8. Byte 3 is thus in column 16.
    QByteArray line(5'000'000, '\t');
    for (qsizetype i = 0; i < line.size(); i += 3)
        line[i] = char('a' + i % 26);
    return line;
}

} // namespace

// QtTest calls a slot once for each row its _data slot adds, so a store made inside a slot starts
// empty for each row. A static one lives on from row to row.
class tst_LineStore final : public QObject {
    Q_OBJECT
private slots:
    void lineDisplay_data();
    void lineDisplay();
    void typedTextKeepsItsPlace_data();
    void typedTextKeepsItsPlace();
    void columnMarks_data();
    void columnMarks();
    void longTabLineFoundFromItsMarks_data();
    void longTabLineFoundFromItsMarks();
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
    void aReadGoesInAsItsLinesOneByOne_data();
    void aReadGoesInAsItsLinesOneByOne();
};

// Each case: the text in the pieces it was appended in, the lines it shows
// (tabs widened), the bytes each line keeps and what the open line shows.
void tst_LineStore::lineDisplay_data() {
    // The pieces are handed over one after another, and "open" is what stands after the last line
    // end. "kept" has the line ends that "shown" leaves out.
    QTest::addColumn<Lines>("pieces");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Lines>("kept");
    QTest::addColumn<QString>("open");

    QTest::newRow("CR LF") << Lines{"OK\r\n"} << QStringList{"OK"} << Lines{"OK\r\n"} << QString();
    QTest::newRow("CR CR LF is one line end")
        << Lines{"OK\r\r\n"} << QStringList{"OK"} << Lines{"OK\r\r\n"} << QString();
    QTest::newRow("lone CR ends a line")
        << Lines{"A\rB\r\n"} << QStringList{"A", "B"} << Lines{"A\r", "B\r\n"} << QString();
    QTest::newRow("lone LF ends a line")
        << Lines{"A\nB\r\n"} << QStringList{"A", "B"} << Lines{"A\n", "B\r\n"} << QString();
    // A second CR belongs to the end before it only when an LF follows. Here a B follows, so the
    // second CR is the end of an empty line, which keeps that one byte.
    QTest::newRow("two lone CRs are an empty line")
        << Lines{"A\r\rB\r\n"} << QStringList{"A", "", "B"} << Lines{"A\r", "\r", "B\r\n"}
        << QString();
    // The LF has already ended A's line, so the CR that follows can only end a new, empty line.
    QTest::newRow("LF CR: two line ends") << Lines{"A\n\rB\r\n"} << QStringList{"A", "", "B"}
                                          << Lines{"A\n", "\r", "B\r\n"} << QString();
    // The A fills column 0 and its TAB columns 1 to 7, so B lands in column 8; two TABs at the
    // line's start put C in column 16.
    QTest::newRow("TAB to the next multiple of 8")
        << Lines{"A\tB\r\n\t\tC\r\n"} << QStringList{"A       B", "                C"}
        << Lines{"A\tB\r\n", "\t\tC\r\n"} << QString();
    // The length is given because a string literal taken without one would stop at the NUL.
    QTest::newRow("NUL") << Lines{QByteArray("A\0B\r\n", 5)} << QStringList{u"A\u2400B"_qs}
                         << Lines{QByteArray("A\0B\r\n", 5)} << QString();
    QTest::newRow("ESC") << Lines{"\x1b[1m\r\n"} << QStringList{u"\u238b[1m"_qs}
                         << Lines{"\x1b[1m\r\n"} << QString();
    // The literal is in two parts because a hex escape takes as many hex digits as follow, and B
    // is one: joined up, it would be read as part of the number.
    QTest::newRow("0x80") << Lines{"A\x80"
                                   "B\r\n"}
                          << QStringList{u"A\ufffdB"_qs}
                          << Lines{"A\x80"
                                   "B\r\n"}
                          << QString();
    // In Latin-1 this byte is the soft hyphen, which text drawing often leaves out. It has to show
    // as a plain hyphen here, so that it fills a column like other bytes.
    QTest::newRow("0xAD") << Lines{"A\xad"
                                   "B\r\n"}
                          << QStringList{u"A-B"_qs}
                          << Lines{"A\xad"
                                   "B\r\n"}
                          << QString();
    QTest::newRow("a read holding 3 lines")
        << Lines{"ONE\r\nTWO\r\nTHREE\r\r\n"} << QStringList{"ONE", "TWO", "THREE"}
        << Lines{"ONE\r\n", "TWO\r\n", "THREE\r\r\n"} << QString();
    // The second piece has no line end before it, so its O joins the TW still open, and neither is
    // among the ended lines.
    QTest::newRow("text with no end stays open") << Lines{"ONE\r\nTW", "O"} << QStringList{"ONE"}
                                                 << Lines{"ONE\r\n"} << QStringLiteral("TWO");
}

void tst_LineStore::lineDisplay() {
    QFETCH(Lines, pieces);
    QFETCH(QStringList, shown);
    QFETCH(Lines, kept);
    QFETCH(QString, open);

    LineStore store;
    // A call leaves its whole piece in the store, even text with no end, so the next piece finds
    // the open line as the last one left it.
    for (const QByteArray& piece : pieces)
        receive(store, piece);
    QCOMPARE(shownLines(store), shown);
    QCOMPARE(keptBytes(store), kept);
    QCOMPARE(cellsOf(store.content(store.last())), open);
    // The lists of lines stop before the open one, so this is the check that no byte went missing
    // or moved, whichever line it landed in.
    QCOMPARE(allBytes(store), pieces.join());
}

// Each case: the steps, and each line's bytes, "|" after an ended one.
void tst_LineStore::typedTextKeepsItsPlace_data() {
    // In the expected lines a "|" right after text, with no CR or LF before it, is a line the
    // store ended by itself: nobody sent an end, and none may be made up in its bytes.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("a device line begins below typed text")
        << Steps{{'t', "alpha"}, {'d', "? after\r\n"}} << Lines{"alpha|", "? after\r\n|", ""};
    QTest::newRow("an empty device line too")
        << Steps{{'t', "a"}, {'d', "\r\n"}} << Lines{"a|", "\r\n|", ""};
    // Unlike the case before, the device has a line under way here. An end that comes alone closes
    // that line together with what was typed on it, where a device with no line under way gets an
    // empty line below.
    QTest::newRow("the end of a prompt ends the line typed on")
        << Steps{{'d', "login: "}, {'t', "root"}, {'d', "\r\n"}} << Lines{"login: root\r\n|", ""};
    // Text, unlike a bare end, may not run on behind what was typed. The typed line ends without
    // end bytes and the rest, "ot", starts the next one.
    QTest::newRow("the rest of the device's line goes below")
        << Steps{{'d', "login: "}, {'t', "ro"}, {'d', "ot\r\n"}}
        << Lines{"login: ro|", "ot\r\n|", ""};
    QTest::newRow("after a typed line break, on the next line")
        << Steps{{'t', "ab\r\n"}, {'d', "OK\r\n"}} << Lines{"ab\r\n|", "OK\r\n|", ""};
    QTest::newRow("a paste's line breaks end lines")
        << Steps{{'t', "one\ntwo\r"}} << Lines{"one\n|", "two\r|", ""};
    QTest::newRow("nothing typed: the device's line goes on")
        << Steps{{'d', "A"}, {'d', "B\r\n"}} << Lines{"AB\r\n|", ""};
    // The late LF joins the line before the open one, as that is the line its CR ended; the open
    // line with "ab" is not touched.
    QTest::newRow("the LF of a CR come late goes to its line, typed text stays")
        << Steps{{'d', "OK\r"}, {'t', "ab"}, {'m', "\n"}} << Lines{"OK\r\n|", "ab"};
    // Now the line just before the open one is the typed one, which has its own end. The late LF
    // has no line to go to and is dropped, so the bytes held are one fewer than the bytes given.
    QTest::newRow("a typed line break between a CR and its LF")
        << Steps{{'d', "OK\r"}, {'t', "\r\n"}, {'m', "\n"}} << Lines{"OK\r|", "\r\n|", ""};
    // The marker's text is given without an end and its row gets CR LF, while the line it breaks
    // off gets no end bytes.
    QTest::newRow("a marker breaks the device's line, whose rest goes below it")
        << Steps{{'d', "half"}, {'k', "[lost]"}, {'d', "rest\r\n"}}
        << Lines{"half|", "[lost]\r\n|", "rest\r\n|", ""};
    QTest::newRow("a marker after an ended line")
        << Steps{{'d', "OK\r\n"}, {'k', "[lost]"}} << Lines{"OK\r\n|", "[lost]\r\n|", ""};
    QTest::newRow("a marker ends typed text too")
        << Steps{{'t', "ab"}, {'k', "[lost]"}} << Lines{"ab|", "[lost]\r\n|", ""};
    QTest::newRow("the LF of a CR come late after a marker stays off it")
        << Steps{{'d', "OK\r"}, {'k', "[lost]"}, {'m', "\n"}} << Lines{"OK\r|", "[lost]\r\n|", ""};
}

void tst_LineStore::typedTextKeepsItsPlace() {
    QFETCH(Steps, steps);
    QFETCH(Lines, lines);

    LineStore store;
    // The rest of a line end goes straight to receiveMoreEnd, since a bare LF given to receive
    // would end a line of its own. Any letter but t, m and k counts as device text.
    for (const auto& [kind, bytes] : steps) {
        if (kind == 't')
            store.type(bytes);
        else if (kind == 'm')
            store.receiveMoreEnd(bytes);
        else if (kind == 'k')
            store.mark(bytes);
        else
            receive(store, bytes);
    }
    Lines held;
    for (qint64 n = store.first(); n <= store.last(); ++n)
        held << store.bytes(n).toByteArray() + (store.ended(n) ? "|" : "");
    QCOMPARE(held, lines);
    // An ended line counts one character for its end, whether that is CR CR LF, a lone CR or no
    // byte at all. "login: ro", "ot" and an empty open line make 9 + 1 + 2 + 1 = 13.
    qint64 characters = 0;
    for (qint64 n = store.first(); n <= store.last(); ++n)
        characters += store.content(n).size() + (store.ended(n) ? 1 : 0);
    QCOMPARE(store.characters(), characters);
}

// Each case: a line appended in pieces, and a byte and a column asked for:
// the marks to walk from, each at most a stride before.
void tst_LineStore::columnMarks_data() {
    // A mark pairs a byte's index with the column that byte starts in. Asked for an index or a
    // column, the marks give the nearest pair at or before it, from where a short walk finds the
    // exact place.
    QTest::addColumn<Lines>("pieces");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<ColumnMark>("beforeIndex");
    QTest::addColumn<qsizetype>("column");
    QTest::addColumn<ColumnMark>("beforeColumn");

    const qsizetype stride = ColumnMarks::stride;
    const QByteArray tabs(3 * stride, '\t');
    // The b is byte 2 in column 8, and column 9 is just past it. With no stride completed, both
    // questions fall back to the line's start, index 0 and column 0.
    QTest::newRow("short: the line's start")
        << Lines{"a\tb"} << qsizetype(2) << ColumnMark{} << qsizetype(9) << ColumnMark{};
    // Byte k of a line of TABs starts in column 8k. Column stride * 8 + 3 lies inside the TAB at
    // byte stride, so the mark found is that TAB's own start.
    QTest::newRow("all TABs, in one piece")
        << Lines{tabs} << 2 * stride + 5 << ColumnMark{2 * stride, 2 * stride * 8} << stride * 8 + 3
        << ColumnMark{stride, stride * 8};
    // The middle piece has the bytes stride - 1 and stride, so a mark falls inside it. Both
    // questions hit a mark exactly and must get that one, not the one before; the last mark stands
    // at the very end of the line.
    QTest::newRow("all TABs, in pieces across the marks")
        << Lines{tabs.first(stride - 1), tabs.sliced(stride - 1, 2), tabs.sliced(stride + 1)}
        << 3 * stride << ColumnMark{3 * stride, 3 * stride * 8} << 2 * stride * 8
        << ColumnMark{2 * stride, 2 * stride * 8};
    // The first TAB is byte 2 * stride + 1 and runs on to column 2 * stride + 8. From there to
    // byte 4 * stride come 2 * stride - 2 more TABs of 8 columns each, which gives the column
    // expected.
    QTest::newRow("the first TAB after two strides of text")
        << Lines{QByteArray(2 * stride + 1, 'x'), tabs} << 4 * stride
        << ColumnMark{4 * stride, 2 * stride + 8 + (2 * stride - 2) * 8} << 2 * stride + 3
        << ColumnMark{2 * stride, 2 * stride};
}

void tst_LineStore::columnMarks() {
    QFETCH(Lines, pieces);
    QFETCH(qsizetype, index);
    QFETCH(ColumnMark, beforeIndex);
    QFETCH(qsizetype, column);
    QFETCH(ColumnMark, beforeColumn);

    ColumnMarks marks;
    qsizetype size = 0;
    qsizetype columns = 0;
    for (const QByteArray& piece : pieces) {
        // The marks do not remember where the line ended: each call is told the bytes and columns
        // before the piece and returns the columns after it. Both must be carried on, or later
        // marks would be off.
        columns = marks.extend(size, columns, piece);
        size += piece.size();
    }
    QCOMPARE(columns, columnsAfter(0, pieces.join()));
    QCOMPARE(marks.beforeIndex(index), beforeIndex);
    QCOMPARE(marks.beforeColumn(column), beforeColumn);
    // Cutting the line at an index drops the marks beyond it and keeps one that stands right at
    // it. A question for the old end of the line must then get the last mark left, the same one as
    // before the cut.
    marks.truncate(index);
    QCOMPARE(marks.beforeIndex(size), beforeIndex);
}

// A line of 5 MB full of TABs: the store finds any byte's cell, any cell's
// byte and any row's cells from a mark near it, with the answers a walk from
// the line's start gives.
void tst_LineStore::longTabLineFoundFromItsMarks_data() {
    QTest::addColumn<qsizetype>("index");
    const QByteArray line = longTabLine();
    // These are the ends of the line, both sides of the first mark and a byte deep inside. The
    // last index is one past the last byte, where the cell asked for is the line's full width.
    for (const qsizetype index :
         {qsizetype(0), qsizetype(1), ColumnMarks::stride - 1, ColumnMarks::stride,
          line.size() / 2 + 3, line.size() - 1, line.size()})
        QTest::addRow("byte %lld", qlonglong(index)) << index;
}

void tst_LineStore::longTabLineFoundFromItsMarks() {
    QFETCH(qsizetype, index);
    // Filling a line of 5 MB for each row would be slow, so the first row fills it and the others
    // find it there. The steps after that only read; one that changed the store would spoil the
    // rows that follow.
    static LineStore store;
    static const QByteArray line = longTabLine();
    if (store.content(store.last()).isEmpty()) {
        for (qsizetype at = 0; at < line.size(); at += 1000)
            receive(store, line.mid(at, 1000));
    }
    // No line end was sent, so the whole line is still the open one.
    const qint64 n = store.last();
    QCOMPARE(store.content(n).size(), line.size());
    QVERIFY(index - store.markBefore(n, index).index < ColumnMarks::stride);
    // The slow walk from the start is the measure. For byte 2,500,003 it passes 833,334 groups of
    // three bytes, 16 columns each, and one letter: column 13,333,345.
    const qsizetype cell = columnsAfter(0, QByteArrayView(line).first(index));
    QCOMPARE(store.cellOf(n, index), cell);
    // A TAB has up to 8 cells that all lead to the same byte, so going from cell to byte and back
    // would not always return the cell. Starting from a byte's first cell, as here, the way back
    // is exact.
    QCOMPARE(store.indexOfCell(n, cell), index);
    // Near the line's end fewer than 20 cells are left, and at the end none; mid() cuts its range
    // short there, and cells() has to do the same.
    QCOMPARE(store.cells(n, cell, cell + 20), cellsOf(QByteArrayView(line)).mid(cell, 20));
}

void tst_LineStore::rowsAtTheWrap_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("wrap");
    QTest::addColumn<QList<qsizetype>>("rows");

    // The second number is the open line after the end. It takes a row even when it is empty, so
    // the cursor has a place.
    QTest::newRow("empty line takes a row")
        << QByteArray("\r\n") << qsizetype(10) << QList<qsizetype>{1, 1};
    // The line end fills no cell: ten characters at a wrap of 10 stay on one row, and a row is
    // added only with the eleventh.
    QTest::newRow("exactly the width")
        << QByteArray("0123456789\r\n") << qsizetype(10) << QList<qsizetype>{1, 1};
    QTest::newRow("one more than the width")
        << QByteArray("0123456789A\r\n") << qsizetype(10) << QList<qsizetype>{2, 1};
    // Rows come from columns, not bytes: three TABs and an X are 4 bytes but 25 columns, which
    // take three rows of 10.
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
    receive(store, text);
    // Setting the wrap after the text makes the store count the rows of lines it already holds.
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
    receive(wrappedFirst, text);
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
    // The wrap equals the widest line fed, so each line fills exactly one row and the row count
    // can be told from the line count.
    store.setWrap(80);
    for (qint64 n = 0; n < LineStore::scrollbackLines + extra; ++n)
        receive(store, numbered(n, width));
    QCOMPARE(store.last() - store.first(), LineStore::scrollbackLines);
    QCOMPARE(store.first(), extra);
    QCOMPARE(store.bytes(store.first()), numbered(extra, width));
    QCOMPARE(store.bytes(store.last() - 1),
             numbered(LineStore::scrollbackLines + extra - 1, width));
    // The one row more is that of the open line, which is empty and so adds nothing to the
    // characters summed below.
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
            receive(store, line);
        // The first figure is taken with the store already full, so its growth up to the bound is
        // not measured. The two later fills replace all the lines and may differ from the one
        // before by less than two blocks.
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
    // Three lines more than the bound has room for, even before their ends are counted, so some
    // must go. The letter changes from line to line, which tells the newest line from its
    // neighbours.
    const int lines = int(LineStore::scrollbackBytes / length) + 3;
    for (int i = 0; i < lines; ++i)
        receive(store, QByteArray(length, char('a' + i % 26)) + "\r\n");
    QVERIFY(store.size() <= LineStore::scrollbackBytes);
    QVERIFY(store.last() - store.first() < lines);
    QCOMPARE(store.content(store.last() - 1), QByteArray(length, char('a' + (lines - 1) % 26)));
}

void tst_LineStore::lineBeyondTheLongestEndsThere() {
    LineStore store;
    receive(store, QByteArray(LineStore::longestLine + 10, 'x'));
    // The store ends the line at its longest length without being sent an end. Content and bytes
    // are therefore the same size, and the 10 bytes left over begin the open line.
    QCOMPARE(store.last() - store.first(), 1);
    QCOMPARE(store.content(store.first()).size(), LineStore::longestLine);
    QCOMPARE(store.bytes(store.first()).size(), LineStore::longestLine);
    QCOMPARE(store.content(store.last()), QByteArray(10, 'x'));
}

// A line that grows in pieces moves to a larger block as it must, and loses nothing.
void tst_LineStore::longLineInPiecesStaysWhole() {
    LineStore store;
    // A short line on each side shows whether moving the long one harms its neighbours.
    receive(store, "before\r\n");
    // The loop below writes every byte. Each run of 26 holds all the letters and the next run is
    // shifted by one (byte 0 is a, byte 26 is b), so a piece of 4096 bytes put one place too early
    // or late would not match.
    QByteArray line(5'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        line[i] = char('a' + (i * 7 + i / 26) % 26);
    for (qsizetype at = 0; at < line.size(); at += 4096)
        receive(store,
                QByteArrayView(line).sliced(at, std::min<qsizetype>(4096, line.size() - at)));
    receive(store, "\r\nafter\r\n");
    QCOMPARE(store.last() - store.first(), 3);
    QCOMPARE(store.content(store.first()), "before");
    QVERIFY(store.content(store.first() + 1) == line);
    QCOMPARE(store.content(store.first() + 2), "after");
}

void tst_LineStore::everyByteIsKept() {
    LineStore store;
    QByteArray sent;
    // The 256 values have LF and CR among them, so the bytes are spread over several lines before
    // the mixed ends at the tail; joined again they must still be what was sent.
    for (int i = 0; i < 256; ++i)
        sent += char(i);
    sent += "\r\r\nA\nB\rC";
    receive(store, sent);
    QCOMPARE(allBytes(store), sent);
}

void tst_LineStore::eraseTakesBackTheLastByte() {
    LineStore store;
    store.setWrap(4);
    receive(store, "OK\r\nab\tc");
    // With a wrap of 4, "ab", a TAB up to column 8 and a c make 9 columns, so three rows; "OK" has
    // the other one. Without the c the line is 8 columns wide and takes two.
    QCOMPARE(store.rows(), 1 + 3);
    store.eraseLast();
    QCOMPARE(store.content(store.last()), "ab\t");
    QCOMPARE(store.rows(), 1 + 2);
    // The first three calls take the TAB, the b and the a. The fourth finds the open line empty
    // and must do nothing: it may not reach back into the ended line above.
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
    receive(store, "ONE\r\nTWO\r\nTH");
    const qint64 openBefore = store.last();
    store.clear();
    // The number of the open line is used up as well, so a number remembered from before the clear
    // cannot point to a line that came after it.
    QVERIFY(store.first() > openBefore);
    QCOMPARE(store.first(), store.last());
    QCOMPARE(store.content(store.last()), "");
    QCOMPARE(store.characters(), 0);
    // Each ended line counts its three letters and one for its end, and the open "TH" counts 2, as
    // it is dropped too.
    QCOMPARE(store.droppedCharacters(), 4 + 4 + 2);
    receive(store, "AFTER\r\n");
    QCOMPARE(keptBytes(store), Lines{"AFTER\r\n"});
}

// A line's time is that of its first byte, a line end included; a line that
// goes on in later parts keeps it.
void tst_LineStore::eachLineKeepsTheTimeOfItsFirstByte() {
    LineStore store;
    // A second is added so that the times given are later than the store's making; an earlier time
    // would be replaced by that.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() + 1000;
    store.receive("one", "\r\n", now);
    // This line comes in three calls, the last of them bringing only the LF of its end, and it has
    // to keep the time of the first.
    store.receive("tw", {}, now);
    store.receive("o", "\r", now + 10);
    store.receiveMoreEnd("\n");
    store.receive({}, "\r\n", now + 20);
    store.receive("three", "\r\n", now + 30);
    QCOMPARE(store.last() - store.first(), 4);
    const qint64 n = store.first();
    QCOMPARE(store.arrival(n), now);
    QCOMPARE(store.arrival(n + 1), now);
    QCOMPARE(store.arrival(n + 2), now + 20);
    QCOMPARE(store.arrival(n + 3), now + 30);
    // The open line has no byte yet, and so no time of its own.
    QVERIFY(!store.arrived(n + 4));
    // Times of a clock set back before the store was made show as its making.
    store.receive("back", "\r\n", now - 3'600'000);
    // The store's making is at most the clock reading taken above, which is now - 1000; the 5
    // seconds allow for a slow start between the two.
    QVERIFY(store.arrival(n + 4) >= now - 1000 - 5'000);
    QVERIFY(store.arrival(n + 4) <= now);
}

// Each case: what the store held before, the read, and the form it counts
// rows in. The read's lines handed over together, as the console takes them,
// must leave the store as each of them handed over alone does.
void tst_LineStore::aReadGoesInAsItsLinesOneByOne_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<bool>("hex");

    // The lengths run from 0 to 89, so there are empty lines and, at a wrap of 40, lines of one,
    // two and three rows. Every seventh line ends in a lone LF, so the ends differ in size too.
    QByteArray flood;
    for (int i = 0; i < 200; ++i)
        flood += QByteArray(i % 90, char('a' + i % 26)) + (i % 7 == 0 ? "\n" : "\r\n");
    QTest::newRow("a flood") << QByteArray() << QByteArray() << flood << false;
    QTest::newRow("a flood, rows in hex") << QByteArray() << QByteArray() << flood << true;
    QTest::newRow("after a line under way")
        << QByteArray("half ") << QByteArray() << flood << false;
    QTest::newRow("after typed text") << QByteArray() << QByteArray("typed") << flood << false;
    QTest::newRow("a TAB among them")
        << QByteArray() << QByteArray() << "one\r\ntwo\tt\r\n" + flood + "\t\r\nend\r\n"
        << false;
    QTest::newRow("a screen clear among them")
        << QByteArray("x\r\n") << QByteArray() << "one\r\n\x1b[2J\r\ntwo\r\n" + flood << false;
    QTest::newRow("lone CRs, empty lines, an open end")
        << QByteArray() << QByteArray() << QByteArray("A\r\r\n\r\n\n\rB\rC\r\nD") << false;
    // The block the lines go into has less room left than the read needs.
    QTest::newRow("at the end of a block") << QByteArray(LineStore::blockSize - 1000, 'b') + "\r\n"
                                           << QByteArray() << flood << false;
}

void tst_LineStore::aReadGoesInAsItsLinesOneByOne() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, read);
    QFETCH(bool, hex);
    // One fixed time for both stores, so that the times of their lines can be compared.
    constexpr qint64 arrival = 1'800'000'000'000;
    LineStore together;
    LineStore alone;
    // Both stores start from the same lines, wrap and way of counting rows; only how the read is
    // handed over differs afterwards.
    for (LineStore* store : {&together, &alone}) {
        store->setWrap(40);
        store->setHexRows(hex);
        inOneRead(before,
                  [&](std::span<const DeviceLine> lines) { Traitement(*store, lines, arrival); });
        store->type(typed);
    }
    // Typed text takes the time it is typed at, and a line not begun the
    // store's making, which the two stores need not share.
    const qint64 lastBefore = together.last();
    // Nothing asks the gatherer for what it still holds after the read, so text without an end,
    // the D in one of the cases, reaches neither store.
    LineGatherer gatherer;
    gatherer.gather(read, [&](std::span<const DeviceLine> lines) {
        QVERIFY(lines.size() > 1 || read.size() < 100);
        Traitement(together, lines, arrival);
        for (const DeviceLine& line : lines)
            Traitement(alone, line, arrival);
    });
    QCOMPARE(together.first(), alone.first());
    QCOMPARE(together.last(), alone.last());
    // The open line is compared as well, since the next text from the device may go on there.
    for (qint64 n = together.first(); n <= together.last(); ++n) {
        QCOMPARE(together.bytes(n), alone.bytes(n));
        QCOMPARE(together.content(n), alone.content(n));
        QCOMPARE(together.columns(n), alone.columns(n));
        QCOMPARE(together.rows(n), alone.rows(n));
        if (n > lastBefore && together.arrived(n))
            QCOMPARE(together.arrival(n), alone.arrival(n));
    }
    // The totals are compared on their own, as they could differ even where the lines held agree:
    // what was dropped can no longer be seen in the lines.
    QCOMPARE(together.rows(), alone.rows());
    QCOMPARE(together.characters(), alone.characters());
    QCOMPARE(together.size(), alone.size());
    QCOMPARE(together.droppedCharacters(), alone.droppedCharacters());
    QCOMPARE(together.droppedLines(), alone.droppedLines());
    // What comes next goes on from the same place.
    together.receive("next", "\r\n");
    // Two stores can look alike and still differ in where they put the next text, which only one
    // more line can show.
    alone.receive("next", "\r\n");
    QCOMPARE(keptBytes(together), keptBytes(alone));
}

// No window is needed, so the tests run on a plain QCoreApplication, without a display.
QTEST_GUILESS_MAIN(tst_LineStore)
#include "tst_linestore.moc"
