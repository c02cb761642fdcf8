/*
 * Checks what Traitement does to a LineStore with one device line: whether it reports a screen
 * clear, and which lines the store holds afterwards. Table rows keep their lines as KeptLine
 * values, and the test hands a view of each to Traitement on a store that already has text. The
 * long line has a test of its own, because only its byte count tells that text came before.
 */
#include "support/PlayedReads.h"

#include "terminal/LineStore.h"
#include "terminal/Traitement.h"

#include <QtTest>

namespace {
using Lines = QList<QByteArray>;

// The console's ended lines, each with its end, and its open line.
Lines shown(const LineStore& store) {
    Lines lines;
    // last() is the open line and is included even when empty. Text that ended with a line end
    // therefore gives a final empty entry, and a cleared store gives that entry alone.
    for (qint64 n = store.first(); n <= store.last(); ++n)
        lines << store.bytes(n).toByteArray();
    return lines;
}

KeptLine line(QByteArray bytes, QByteArray end, QByteArray earlier = {}) {
    // The size is taken before earlier is moved from. For the parts "\x1b[" and "2J", before is 2,
    // bytes is "2J" and earlier is "\x1b[".
    const qsizetype before = earlier.size();
    return {DeviceLine::Kind::Line, std::move(bytes), std::move(end), before, std::move(earlier)};
}
} // namespace

class tst_Traitement final : public QObject {
    Q_OBJECT
private slots:
    void deviceLine_data();
    void deviceLine();
    void longLineEndingInTheSequenceIsALine();
};

// Each case: a device line (or part) applied to a console that holds EARLIER.
void tst_Traitement::deviceLine_data() {
    QTest::addColumn<KeptLine>("line");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<Lines>("lines");

    // One empty entry, not an empty list: a cleared store still has its open line.
    const Lines none{""};
    QTest::newRow("a line shows with its end")
        << line("OK", "\r\n") << false << Lines{"EARLIER\r\n", "OK\r\n", ""};
    QTest::newRow("a part without end stays open")
        << line("> ", {}) << false << Lines{"EARLIER\r\n", "> "};
    QTest::newRow("screen clear with CR") << line("\x1b[2J", "\r") << true << none;
    QTest::newRow("screen clear with LF") << line("\x1b[2J", "\n") << true << none;
    QTest::newRow("screen clear with CR CR LF") << line("\x1b[2J", "\r\r\n") << true << none;
    QTest::newRow("screen clear come in parts") << line("2J", "\r\n", "\x1b[") << true << none;
    // The line has no bytes of its own here. The sequence is found in the earlier part, and the
    // end that now arrives completes it.
    QTest::newRow("screen clear's end come alone") << line({}, "\r\n", "\x1b[2J") << true << none;
    QTest::newRow("screen clear without its end is text")
        << line("\x1b[2J", {}) << false << Lines{"EARLIER\r\n", "\x1b[2J"};
    QTest::newRow("text in front of screen clear is text")
        << line("A\x1b[2J", "\r") << false << Lines{"EARLIER\r\n", "A\x1b[2J\r", ""};
    // The A is only in the KeptLine and was never given to the store. It keeps the line from being
    // a clear, but it is not among the lines shown.
    QTest::newRow("text in front in an earlier part")
        << line("\x1b[2J", "\r", "A") << false << Lines{"EARLIER\r\n", "\x1b[2J\r", ""};
    QTest::newRow("screen clear is case-sensitive")
        << line("\x1b[2j", "\r") << false << Lines{"EARLIER\r\n", "\x1b[2j\r", ""};
    QTest::newRow("an empty line") << line({}, "\r") << false << Lines{"EARLIER\r\n", "\r", ""};
    QTest::newRow("a NUL line shows") << line(QByteArray(1, '\0'), "\r") << false
                                      << Lines{"EARLIER\r\n", QByteArray("\0\r", 2), ""};
    // The LF joins the CR that already ended EARLIER, so no new line appears.
    QTest::newRow("more of the last line's end")
        << KeptLine{DeviceLine::Kind::MoreEnd, {}, "\n", 0, {}} << false
        << Lines{"EARLIER\r\n", ""};
}

void tst_Traitement::deviceLine() {
    QFETCH(KeptLine, line);
    QFETCH(bool, cleared);
    QFETCH(Lines, lines);

    LineStore Console;
    Console.receive("EARLIER", "\r");
    // The rows expect EARLIER to end with CR LF. For a Line the LF is added here; a MoreEnd row
    // brings that LF itself, so the store must still stand at the bare CR.
    if (line.kind == DeviceLine::Kind::Line)
        Console.receiveMoreEnd("\n");
    QCOMPARE(Traitement(Console, line.view()), cleared);
    QCOMPARE(shown(Console), lines);
}

// Only a line of exactly the sequence clears: one that ends with it after
// thousands of bytes, whose start the gatherer no longer keeps, is a line.
void tst_Traitement::longLineEndingInTheSequenceIsALine() {
    LineStore Console;
    const qsizetype before = 2 * LineGatherer::fullSize;
    Console.receive(QByteArray(before, 'x'), {});
    // The earlier bytes are left empty although before is not 0, so the count alone must show that
    // the sequence is not the whole line.
    QVERIFY(!Traitement(Console, {DeviceLine::Kind::Line, "\x1b[2J", "\r", before, {}}));
    // content() gives the line without its CR, unlike the bytes() that shown() uses.
    QCOMPARE(Console.content(Console.first()), QByteArray(before, 'x') + "\x1b[2J");
}

QTEST_GUILESS_MAIN(tst_Traitement)
#include "tst_traitement.moc"
