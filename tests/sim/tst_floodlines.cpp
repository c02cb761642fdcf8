/*
 * Checks that floodLines() gives at least the bytes asked for, as lines of printable ASCII that
 * end in CR LF.
 */
#include "sim/FloodLines.h"

#include <QtTest>

class tst_FloodLines final : public QObject {
    Q_OBJECT
private slots:
    void linesArePrintableAndEndWithCrLf();
};

void tst_FloodLines::linesArePrintableAndEndWithCrLf() {
    // A fixed seed gives the same flood on every run, so the checks on the shortest and longest
    // line cannot fail by chance.
    QRandomGenerator random(7);
    constexpr qsizetype atLeast = 200'000;
    const QByteArray flood = floodLines(random, atLeast);
    QVERIFY(flood.size() >= atLeast);
    // The overshoot must be less than one longest line with its CR LF.
    QVERIFY(flood.size() < atLeast + floodLineMaxLength + 2);
    QVERIFY(flood.endsWith("\r\n"));

    QList<QByteArray> lines = flood.split('\n');
    // The text ends in a line feed, so split() leaves an empty last piece.
    QVERIFY(lines.takeLast().isEmpty());
    qsizetype shortest = floodLineMaxLength;
    qsizetype longest = 0;
    for (QByteArray line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
        for (const char c : line)
            QVERIFY2(c >= ' ' && c <= '~', qPrintable(QString::number(uchar(c))));
        shortest = std::min(shortest, line.size());
        longest = std::max(longest, line.size());
    }
    QCOMPARE(shortest, 1);
    QCOMPARE(longest, floodLineMaxLength);
}

QTEST_GUILESS_MAIN(tst_FloodLines)
#include "tst_floodlines.moc"
