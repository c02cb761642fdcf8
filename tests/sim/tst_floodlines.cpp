#include "sim/FloodLines.h"

#include <QtTest>

class TstFloodLines final : public QObject {
    Q_OBJECT
private slots:
    void linesArePrintableAndEndWithCrLf();
};

void TstFloodLines::linesArePrintableAndEndWithCrLf() {
    QRandomGenerator random(7);
    constexpr qsizetype kAtLeast = 200'000;
    const QByteArray flood = floodLines(random, kAtLeast);
    QVERIFY(flood.size() >= kAtLeast);
    QVERIFY(flood.size() < kAtLeast + kFloodLineMaxLength + 2);
    QVERIFY(flood.endsWith("\r\n"));

    QList<QByteArray> lines = flood.split('\n');
    QVERIFY(lines.takeLast().isEmpty());
    qsizetype shortest = kFloodLineMaxLength;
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
    QCOMPARE(longest, kFloodLineMaxLength);
}

QTEST_GUILESS_MAIN(TstFloodLines)
#include "tst_floodlines.moc"
