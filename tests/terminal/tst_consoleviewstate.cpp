#include "support/PlayedReads.h"

#include "terminal/ConsoleViewState.h"
#include "terminal/LineStore.h"

#include <QtTest>

namespace {
// Lines of the given lengths, each ended by CR LF: at a wrap of 10 columns a
// line of 25 characters takes three rows.
void fill(LineStore& store, const QList<int>& lengths) {
    for (const int length : lengths)
        receive(store, QByteArray(length, 'x') + "\r\n");
}

enum class Move { Rows, Pages, ToTop, ToEnd, ScrollValue };
} // namespace

Q_DECLARE_METATYPE(Move)

class tst_ConsoleViewState final : public QObject {
    Q_OBJECT
private slots:
    void scrolling_data();
    void scrolling();
    void rowsAndCellsWithTheTime_data();
    void rowsAndCellsWithTheTime();
    void selectedCellsOfARow_data();
    void selectedCellsOfARow();
    void selectionAcrossADropOfTheOldest();
    void scrollValueOfAFullRing();
    void formChangeKeepsTheEndInSight();
    void aRowIsMadeAlone_data();
    void aRowIsMadeAlone();
};

// Ten columns, four rows in sight. The lines: 5, 25, 0, 12 characters, then
// the open line: rows 1, 3, 1, 2, 1 (eight in all, so the bar's most is four).
void tst_ConsoleViewState::scrolling_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<TextPosition>("top");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("endShown");

    QTest::newRow("the end shows")
        << Move::ToEnd << qint64(0) << TextPosition{2, 0} << qint64(4) << true;
    QTest::newRow("a row up, within a wrapped line")
        << Move::Rows << qint64(-1) << TextPosition{1, 2} << qint64(3) << false;
    QTest::newRow("three rows up, to a wrapped line's first row")
        << Move::Rows << qint64(-3) << TextPosition{1, 0} << qint64(1) << false;
    QTest::newRow("up past the top stops there")
        << Move::Rows << qint64(-100) << TextPosition{0, 0} << qint64(0) << false;
    QTest::newRow("a page up") << Move::Pages << qint64(-1) << TextPosition{0, 0} << qint64(0)
                               << false;
    QTest::newRow("down past the end stops there")
        << Move::Rows << qint64(100) << TextPosition{2, 0} << qint64(4) << true;
    QTest::newRow("to the top") << Move::ToTop << qint64(0) << TextPosition{0, 0} << qint64(0)
                                << false;
    QTest::newRow("the bar at 2: a row into the wrapped line")
        << Move::ScrollValue << qint64(2) << TextPosition{1, 1} << qint64(2) << false;
    QTest::newRow("the bar at 3") << Move::ScrollValue << qint64(3) << TextPosition{1, 2}
                                  << qint64(3) << false;
    QTest::newRow("the bar past its most")
        << Move::ScrollValue << qint64(9) << TextPosition{2, 0} << qint64(4) << true;
}

void tst_ConsoleViewState::scrolling() {
    QFETCH(Move, move);
    QFETCH(qint64, count);
    QFETCH(TextPosition, top);
    QFETCH(qint64, value);
    QFETCH(bool, endShown);
    LineStore store;
    fill(store, {5, 25, 0, 12});
    ConsoleViewState state(store);
    state.setSize(10, 4);
    state.showEnd();
    QCOMPARE(store.rows(), 8);
    QCOMPARE(state.scrollMaximum(), 4);
    switch (move) {
    case Move::Rows:
        state.scrollRows(count);
        break;
    case Move::Pages:
        state.scrollPages(count);
        break;
    case Move::ToTop:
        state.scrollToTop();
        break;
    case Move::ToEnd:
        state.showEnd();
        break;
    case Move::ScrollValue:
        state.setScrollValue(count);
        break;
    }
    QCOMPARE(state.top(), top);
    QCOMPARE(state.scrollValue(), value);
    QCOMPARE(state.endShown(), endShown);
}

// The time takes the first 13 cells of every row: its own line's first row
// shows it, the rows that go on with the line leave the place blank, and the
// text wraps in the cells after it.
void tst_ConsoleViewState::rowsAndCellsWithTheTime_data() {
    QTest::addColumn<bool>("hex");
    QTest::addColumn<TextPosition>("position");
    QTest::addColumn<TextPosition>("row");
    QTest::addColumn<qsizetype>("cell");

    // 23 columns less the time's 13 leave 10 for the text: "abc...y" (25) takes 3 rows.
    QTest::newRow("in the time") << false << TextPosition{0, 3} << TextPosition{0, 0}
                                 << qsizetype(3);
    QTest::newRow("the text's first character")
        << false << TextPosition{0, 13} << TextPosition{0, 0} << qsizetype(13);
    QTest::newRow("the second row starts after the blank place")
        << false << TextPosition{0, 23} << TextPosition{0, 1} << qsizetype(13);
    QTest::newRow("the last character")
        << false << TextPosition{0, 37} << TextPosition{0, 2} << qsizetype(17);
    // In hex the 25 bytes and CR LF take 27 * 3 - 1 = 80 columns, and a row
    // holds whole pairs: three of them in 9 columns, so 9 rows.
    QTest::newRow("hex: the second byte")
        << true << TextPosition{0, 16} << TextPosition{0, 0} << qsizetype(16);
    QTest::newRow("hex: the fourth byte starts the second row")
        << true << TextPosition{0, 13 + 9} << TextPosition{0, 1} << qsizetype(13);
    QTest::newRow("hex: the line end's last digit")
        << true << TextPosition{0, 13 + 79} << TextPosition{0, 8} << qsizetype(20);
}

void tst_ConsoleViewState::rowsAndCellsWithTheTime() {
    QFETCH(bool, hex);
    QFETCH(TextPosition, position);
    QFETCH(TextPosition, row);
    QFETCH(qsizetype, cell);
    LineStore store;
    receive(store, "abcdefghijklmnopqrstuvwxy\r\n");
    ConsoleViewState state(store);
    state.setSize(23, 4);
    state.setForm({true, hex});
    QCOMPARE(state.gutter(), 13);
    QCOMPARE(store.wrap(), hex ? 9 : 10);
    QCOMPARE(store.rows(0), hex ? 9 : 3);
    QCOMPARE(state.rowOf(position), row);
    QCOMPARE(state.cellOf(position), cell);
    state.scrollToTop();
    QCOMPARE(state.positionAt(row.index, cell), position);
}

// The cells a row paints as selected, with the time's 13 cells and 10 for the
// text: "abc...y" (25) takes 3 rows, then "next". A line end selected takes a
// cell after the line's last character.
void tst_ConsoleViewState::selectedCellsOfARow_data() {
    QTest::addColumn<TextPosition>("from");
    QTest::addColumn<TextPosition>("to");
    QTest::addColumn<TextPosition>("row");
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("end");

    QTest::newRow("within a row") << TextPosition{0, 15} << TextPosition{0, 18}
                                  << TextPosition{0, 0} << qsizetype(15) << qsizetype(18);
    QTest::newRow("within the second row") << TextPosition{0, 25} << TextPosition{0, 27}
                                           << TextPosition{0, 1} << qsizetype(15) << qsizetype(17);
    QTest::newRow("a row above the selection's start")
        << TextPosition{0, 25} << TextPosition{0, 27} << TextPosition{0, 0} << qsizetype(23)
        << qsizetype(23);
    QTest::newRow("from the time on, the whole first row")
        << TextPosition{0, 0} << TextPosition{1, 2} << TextPosition{0, 0} << qsizetype(0)
        << qsizetype(23);
    QTest::newRow("the last row: its characters and the line end")
        << TextPosition{0, 0} << TextPosition{1, 2} << TextPosition{0, 2} << qsizetype(13)
        << qsizetype(19);
    QTest::newRow("into the next line's time")
        << TextPosition{0, 0} << TextPosition{1, 2} << TextPosition{1, 0} << qsizetype(0)
        << qsizetype(2);
    QTest::newRow("a line the selection leaves out")
        << TextPosition{0, 15} << TextPosition{0, 18} << TextPosition{1, 0} << qsizetype(0)
        << qsizetype(0);
    QTest::newRow("no selection") << TextPosition{0, 15} << TextPosition{0, 15}
                                  << TextPosition{0, 0} << qsizetype(0) << qsizetype(0);
}

void tst_ConsoleViewState::selectedCellsOfARow() {
    QFETCH(TextPosition, from);
    QFETCH(TextPosition, to);
    QFETCH(TextPosition, row);
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, end);
    LineStore store;
    receive(store, "abcdefghijklmnopqrstuvwxy\r\nnext\r\n");
    ConsoleViewState state(store);
    state.setSize(23, 4);
    state.setForm({true, false});
    state.select(from, to);
    QCOMPARE(state.selectedCells(row), (std::pair{first, end}));
}

// The selection is held by line number: the part of it still held stays
// selected as the oldest lines go, and once it has all gone there is none.
void tst_ConsoleViewState::selectionAcrossADropOfTheOldest() {
    LineStore store;
    ConsoleViewState state(store);
    state.setSize(80, 10);
    for (qint64 n = 0; n < LineStore::scrollbackLines; ++n)
        receive(store, "line\r\n");
    const qint64 first = store.first();
    state.select({first + 1, 2}, {first + 3, 4});
    receive(store, "one\r\ntwo\r\n");
    QCOMPARE(store.first(), first + 2);
    QCOMPARE(state.selection()->first, (TextPosition{first + 2, 0}));
    QCOMPARE(state.selection()->second, (TextPosition{first + 3, 4}));
    receive(store, "three\r\nfour\r\n");
    QVERIFY(!state.selection());
}

// With the ring full, the bar's most is the rows held less those in sight; a
// top kept in place while the oldest go moves up the bar by their rows.
void tst_ConsoleViewState::scrollValueOfAFullRing() {
    LineStore store;
    ConsoleViewState state(store);
    state.setSize(10, 20);
    for (qint64 n = 0; n < LineStore::scrollbackLines; ++n)
        receive(store, n % 2 ? "short\r\n" : "fifteen chars!!\r\n");
    const qint64 rows = LineStore::scrollbackLines / 2 * 3 + 1;
    QCOMPARE(store.rows(), rows);
    state.showEnd();
    QCOMPARE(state.scrollMaximum(), rows - 20);
    QCOMPARE(state.scrollValue(), rows - 20);
    state.setScrollValue(1000);
    const TextPosition top = state.top();
    QCOMPARE(state.scrollValue(), 1000);
    // Two lines more drop the two oldest, three rows: the top stays on its line.
    receive(store, "fifteen chars!!\r\nshort\r\n");
    state.keepTopInText();
    QCOMPARE(state.top(), top);
    QCOMPARE(state.scrollValue(), 1000 - 3);
    QCOMPARE(state.scrollMaximum(), rows - 20);
}

void tst_ConsoleViewState::formChangeKeepsTheEndInSight() {
    LineStore store;
    fill(store, {5, 25, 0, 12});
    ConsoleViewState state(store);
    state.setSize(10, 4);
    state.showEnd();
    state.select({0, 1}, {1, 2});
    state.setForm({false, true});
    QVERIFY(state.endShown());
    QVERIFY(!state.selection());
    // Hex: 7, 27, 2 and 14 bytes take 20, 80, 5 and 41 columns; at three pairs
    // a row, 3 + 9 + 1 + 5 rows, and the open line.
    QCOMPARE(store.rows(), 19);
    state.scrollToTop();
    state.setForm({});
    QCOMPARE(state.top(), (TextPosition{0, 0}));
    QCOMPARE(store.rows(), 8);
}

void tst_ConsoleViewState::aRowIsMadeAlone_data() {
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("row");
    for (const bool times : {false, true})
        for (const bool hex : {false, true})
            for (const int row : {0, 1000, -1})
                QTest::addRow("%s%s, row %d", times ? "times " : "", hex ? "hex" : "plain", row)
                    << times << hex << row;
}

// A row of a long line, as the view paints it, costs a row: its time and hex
// are made for that row alone, not for the whole line.
void tst_ConsoleViewState::aRowIsMadeAlone() {
    QFETCH(bool, times);
    QFETCH(bool, hex);
    QFETCH(int, row);
    QByteArray longLine(100'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < longLine.size(); ++i)
        longLine[i] = char(0x20 + i % 95);
    LineStore store;
    receive(store, longLine + "\r\n");
    ConsoleViewState state(store);
    state.setForm({times, hex});
    state.setSize(40, 10);
    const qint64 line = store.first();
    const qsizetype index = row >= 0 ? row : store.rows(line) - 1;
    const ShownLines lines = state.shown();
    const ConsoleViewState::RowText text = state.rowText(lines, {line, index});

    const QByteArray body = hex ? (longLine + "\r\n").toHex(' ').toUpper() : longLine;
    const qsizetype wrap = store.wrap();
    QCOMPARE(text.cells, QString::fromLatin1(body.mid(index * wrap, wrap)));
    QCOMPARE(text.time.size(), times && index == 0 ? ShownLines::timeLength : 0);
    QVERIFY2(lines.charactersMade() <= ShownLines::timeLength + wrap,
             qPrintable(QString::number(lines.charactersMade())));
}

QTEST_GUILESS_MAIN(tst_ConsoleViewState)
#include "tst_consoleviewstate.moc"
