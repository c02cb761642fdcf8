/*
 * Checks how many bytes LineRatePacer lets through by a given time. The time is handed in, not
 * read from a clock, so an hour passes at once and the results are exact. allowance() tells what
 * may go now, and consume() takes off what was sent.
 */
#include "sim/LineRatePacer.h"

#include <QtTest>

using namespace std::chrono_literals;

class tst_LineRatePacer final : public QObject {
    Q_OBJECT
private slots:
    void startsWithNothing();
    void carriesTheLineRateOverTime_data();
    void carriesTheLineRateOverTime();
    void idleEarnsOnlyABurst();
    void keepsWhatIsNotTaken();
};

void tst_LineRatePacer::startsWithNothing() {
    LineRatePacer pacer(1s);
    QCOMPARE(pacer.allowance(1s), 0);
    // One byte takes ten bit times at 115200 baud: 86.8 us.
    QCOMPARE(pacer.allowance(1s + 86us), 0);
    QCOMPARE(pacer.allowance(1s + 87us), 1);
}

void tst_LineRatePacer::carriesTheLineRateOverTime_data() {
    QTest::addColumn<qint64>("stepMicros");
    QTest::newRow("every 100 us") << qint64(100);
    QTest::newRow("every 5 ms") << qint64(5000);
    QTest::newRow("every 11 ms") << qint64(11000);
}

void tst_LineRatePacer::carriesTheLineRateOverTime() {
    QFETCH(qint64, stepMicros);
    const std::chrono::microseconds step{stepMicros};
    LineRatePacer pacer(0s);
    qint64 taken = 0;
    std::chrono::microseconds last{0};
    // The 11 ms step does not divide 10 s: the last call comes at 9.999 s, so the total is
    // reckoned from there, giving 115188 bytes.
    for (auto now = step; now <= 10s; now += step) {
        const qint64 allowed = pacer.allowance(now);
        pacer.consume(allowed);
        taken += allowed;
        last = now;
    }
    // Exactly what a 115200 8N1 line carries in that time, whole bytes only.
    QCOMPARE(taken, last.count() * LineRatePacer::bytesPerSecond / 1'000'000);
}

void tst_LineRatePacer::idleEarnsOnlyABurst() {
    LineRatePacer pacer(0s);
    // At 11520 bytes a second an hour would earn over 41 million bytes; the cap keeps idle time
    // from being saved up.
    QCOMPARE(pacer.allowance(1h), LineRatePacer::burstBytes);
    pacer.consume(LineRatePacer::burstBytes);
    QCOMPARE(pacer.allowance(1h), 0);
    QCOMPARE(pacer.allowance(1h + 1s), LineRatePacer::burstBytes);
}

void tst_LineRatePacer::keepsWhatIsNotTaken() {
    LineRatePacer pacer(0s);
    // 5 ms earn 57.6 bytes, and only whole ones are allowed.
    QCOMPARE(pacer.allowance(5ms), 57);
    pacer.consume(7);
    QCOMPARE(pacer.allowance(5ms), 50);
    // The 0.6 of a byte left over in the first 5 ms is not lost.
    QCOMPARE(pacer.allowance(10ms), 50 + 58);
}

QTEST_GUILESS_MAIN(tst_LineRatePacer)
#include "tst_lineratepacer.moc"
