/*
 * Checks that a zero delay emits a posted reply before post returns, and that a positive delay
 * holds replies back without changing their order. The second test posts two replies together and
 * a third about 30 ms later, to see that the hold time runs separately for each.
 */
#include "sim/ReplyDelay.h"

#include <QtTest>

using namespace std::chrono_literals;

class tst_ReplyDelay final : public QObject {
    Q_OBJECT
private slots:
    void noDelayAnswersAtOnce();
    void delayedRepliesKeepTheirOrder();
};

void tst_ReplyDelay::noDelayAnswersAtOnce() {
    ReplyDelay delay(0ms);
    QSignalSpy due(&delay, &ReplyDelay::due);
    delay.post("a\r");
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.first().first().toByteArray(), QByteArray("a\r"));
}

void tst_ReplyDelay::delayedRepliesKeepTheirOrder() {
    constexpr auto holdTime = 80ms;
    ReplyDelay delay(holdTime);
    QElapsedTimer clock;
    clock.start();
    QList<QByteArray> replies;
    QList<qint64> postedAt;
    QList<qint64> dueAt;
    connect(&delay, &ReplyDelay::due, this, [&](const QByteArray& reply) {
        replies.append(reply);
        dueAt.append(clock.elapsed());
    });
    for (const QByteArray& reply : {QByteArray("a\r"), QByteArray("b\r")}) {
        // Taken before the post, so the measured hold cannot come out shorter than the real one.
        postedAt.append(clock.elapsed());
        delay.post(reply);
    }
    QTest::qWait(30);
    postedAt.append(clock.elapsed());
    delay.post("c\r");
    // Some 30 ms into a hold of 80 ms, even the first reply must still be held.
    QVERIFY(replies.isEmpty());

    QTRY_COMPARE(replies, (QList<QByteArray>{"a\r", "b\r", "c\r"}));
    for (qsizetype i = 0; i < replies.size(); ++i)
        QVERIFY2(dueAt[i] - postedAt[i] >= holdTime.count(), replies[i].constData());
}

QTEST_GUILESS_MAIN(tst_ReplyDelay)
#include "tst_replydelay.moc"
