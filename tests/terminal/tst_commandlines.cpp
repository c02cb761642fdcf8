/*
 * Runs tables of texts through markLineBreaks() and commandLines(), and checks commandLinesNote()
 * directly for a few counts. The first two accept raw breaks and marks alike, so text may be split
 * whether or not it was marked before.
 */
#include "terminal/CommandLines.h"

#include <QtTest>

// A paste of several lines in the command entry: how its line breaks are
// held as marks, and which command lines an entry's text sends.
class tst_CommandLines final : public QObject {
    Q_OBJECT
private slots:
    void marking_data();
    void marking();
    void lines_data();
    void lines();
    void note();
};

void tst_CommandLines::marking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("markedCursor");

    QTest::newRow("no break") << "abc" << 2 << "abc" << 2;
    // Each lone LF is swapped for one mark, so the length of 14 and the cursor do not change.
    QTest::newRow("LF, cursor at the end")
        << "cmd1\ncmd2\ncmd3" << 14 << QStringLiteral(u"cmd1⏎cmd2⏎cmd3") << 14;
    // Two characters become one, so a cursor behind them moves back by one, from 4 to 3.
    QTest::newRow("CR LF is one mark") << "a\r\nb" << 4 << QStringLiteral(u"a⏎b") << 3;
    QTest::newRow("cursor before a CR LF stays")
        << "ab\r\ncd" << 1 << QStringLiteral(u"ab⏎cd") << 1;
    // Position 2 lies between the CR and the LF, a place that no longer exists; in the marked
    // text, 2 is just after the mark.
    QTest::newRow("cursor inside a CR LF goes after its mark")
        << "a\r\nb" << 2 << QStringLiteral(u"a⏎b") << 2;
    // Only CR followed by LF is a pair. LF followed by CR gives two marks, so the length stays 6.
    QTest::newRow("lone CR, and LF CR is two")
        << "a\rb\n\rc" << 6 << QStringLiteral(u"a⏎b⏎⏎c") << 6;
    // Both pairs shrink, so the cursor at the end moves from 5 to 3.
    QTest::newRow("breaks at both ends") << "\r\nx\r\n" << 5 << QStringLiteral(u"⏎x⏎") << 3;
    QTest::newRow("marks stay marks") << QStringLiteral(u"a⏎b") << 1 << QStringLiteral(u"a⏎b") << 1;
}

void tst_CommandLines::marking() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, marked);
    QFETCH(int, markedCursor);
    QCOMPARE(markLineBreaks(text, cursor), marked);
    // The call above moves cursor in place, so this comparison has to come after it.
    QCOMPARE(cursor, markedCursor);
}

void tst_CommandLines::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line, blanks kept") << " a b " << QStringList{" a b "};
    QTest::newRow("blanks alone are a line") << "  " << QStringList{"  "};
    QTest::newRow("marks") << QStringLiteral(u"cmd1⏎cmd2⏎cmd3")
                           << QStringList{"cmd1", "cmd2", "cmd3"};
    QTest::newRow("breaks not yet marked") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    // A blank between two marks is a line of its own; nothing is trimmed, and only lines without
    // any character are dropped.
    QTest::newRow("empty lines left out")
        << QStringLiteral(u"⏎⏎a⏎⏎ ⏎\r\n") << QStringList{"a", " "};
    QTest::newRow("marks alone") << QStringLiteral(u"⏎\n⏎") << QStringList{};
}

void tst_CommandLines::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const QStringList found = commandLines(text);
    QCOMPARE(found, lines);
    // Holds for every row, whatever it expects: no line may still contain a break or a mark.
    for (const QString& line : found)
        QVERIFY(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(lineBreakMark));
}

void tst_CommandLines::note() {
    // A note appears for several lines, not for none or one.
    QVERIFY(commandLinesNote(0).isEmpty());
    QVERIFY(commandLinesNote(1).isEmpty());
    QVERIFY2(commandLinesNote(3).contains(u"3 lines"), qPrintable(commandLinesNote(3)));
}

QTEST_APPLESS_MAIN(tst_CommandLines)
#include "tst_commandlines.moc"
