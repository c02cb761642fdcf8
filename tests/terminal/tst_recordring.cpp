/*
 * Runs one random series of pushes, pops and clears on a RecordRing and on a std::deque, and
 * compares the two. Size and both ends are compared after each step, the elements by index once at
 * the end. The rows change only the mix of operations.
 */
#include "terminal/RecordRing.h"

#include <QRandomGenerator>
#include <QtTest>

#include <deque>

// The ring against a deque, op for op: growth while the ring has wrapped,
// and a clear, are where a ring loses its order.
class tst_RecordRing final : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAsADequeDoes_data();
    void keepsOrderAsADequeDoes();
};

void tst_RecordRing::keepsOrderAsADequeDoes_data() {
    QTest::addColumn<int>("pushesPerPop");
    QTest::addColumn<bool>("clears");
    QTest::newRow("grows while wrapped") << 2 << false;
    QTest::newRow("stays near one size") << 1 << false;
    QTest::newRow("cleared now and then") << 3 << true;
}

void tst_RecordRing::keepsOrderAsADequeDoes() {
    QFETCH(int, pushesPerPop);
    QFETCH(bool, clears);
    // The fixed seed gives the same series in each run, so a failure comes back at the same step.
    QRandomGenerator random(7);
    RecordRing<int> ring;
    std::deque<int> model;
    for (int step = 0; step < 20'000; ++step) {
        // With pushesPerPop 2, pick is 0 to 3: 0 and 1 push, 2 pops the front and 3 pops the back.
        const quint32 pick = random.bounded(quint32(pushesPerPop + 2));
        // At odds of 1 in 5000, the 20000 steps bring about four clears.
        if (clears && random.bounded(5000) == 0) {
            ring.clear();
            // An empty deque must not be popped, so the step becomes a push whatever pick says.
            model.clear();
        } else if (pick < quint32(pushesPerPop) || model.empty()) {
            ring.push_back(step);
            model.push_back(step);
        } else if (pick == quint32(pushesPerPop)) {
            ring.pop_front();
            model.pop_front();
        } else {
            ring.pop_back();
            model.pop_back();
        }
        QCOMPARE(ring.size(), model.size());
        if (!model.empty()) {
            QCOMPARE(ring.front(), model.front());
            QCOMPARE(ring.back(), model.back());
        }
    }
    for (size_t i = 0; i < model.size(); ++i)
        QCOMPARE(ring[i], model[i]);
}

QTEST_APPLESS_MAIN(tst_RecordRing)
#include "tst_recordring.moc"
