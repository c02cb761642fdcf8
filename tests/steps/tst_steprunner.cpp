#include "steps/StepRunner.h"
#include "support/PtyPort.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

SendStep commandStep(const QByteArray& bytes) {
    SendStep step;
    step.bytes = bytes;
    return step;
}

SendStep expectStep(const QString& pattern, const QString& place) {
    SendStep step;
    step.kind = SendStep::Kind::Expect;
    step.pattern = QRegularExpression(pattern);
    step.place = place;
    return step;
}

} // namespace

// The runner on a port whose device the test plays: the lines it is handed
// are the owner's, as the window's console would hand them.
class tst_StepRunner final : public QObject {
    Q_OBJECT
private slots:
    // A wait holds what follows until a line matches; a line that does not
    // match is not taken and holds it still, and the next step goes out in
    // the call that hands over the match.
    void aWaitHoldsTheNextStepUntilAMatch() {
        PtyPort pty;
        QVERIFY(pty.open());
        StepRunner runner(pty.port, 5s);
        QSignalSpy idle(&runner, &StepRunner::idle);
        runner.append({commandStep("a"), expectStep("^ok$", "line 2"), commandStep("b")});
        QTRY_COMPARE(pty.device.received(), QByteArray("a\r"));
        QVERIFY(!runner.lineEnded("ok, but not alone"));
        QTest::qWait(50);
        QCOMPARE(pty.device.receivedNow(), QByteArray("a\r"));
        QCOMPARE(idle.count(), 0);
        QVERIFY(runner.lineEnded("ok"));
        QCOMPARE(pty.device.receivedNow(), QByteArray("a\rb\r"));
        QCOMPARE(idle.count(), 1);
        QCOMPARE(runner.left(), 0);
        // No wait under way: a line is no one's.
        QVERIFY(!runner.lineEnded("ok"));
    }

    // A wait that times out names its step, its pattern and the last line
    // seen, and nothing after it goes out.
    void aWaitThatTimesOutStopsAll() {
        PtyPort pty;
        QVERIFY(pty.open());
        StepRunner runner(pty.port, 200ms);
        QSignalSpy failed(&runner, &StepRunner::failed);
        QSignalSpy idle(&runner, &StepRunner::idle);
        runner.append({commandStep("a"), expectStep("^ok$", "line 2"), commandStep("b")});
        QVERIFY(!runner.lineEnded("ERR 7"));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.front().front().toString(),
                 QStringLiteral("line 2: no device line matched \"^ok$\" within 200 ms; the last "
                                "line seen was \"ERR 7\"."));
        QTest::qWait(50);
        QCOMPARE(pty.device.receivedNow(), QByteArray("a\r"));
        QCOMPARE(idle.count(), 0);
        // Stopped: what is given later does not run either.
        runner.append({commandStep("c")});
        QTest::qWait(20);
        QCOMPARE(pty.device.receivedNow(), QByteArray("a\r"));
    }

    // Stopped during a wait: nothing more goes out, and no failure is told.
    void stopEndsAWaitSilently() {
        PtyPort pty;
        QVERIFY(pty.open());
        StepRunner runner(pty.port, 100ms);
        QSignalSpy failed(&runner, &StepRunner::failed);
        runner.append({commandStep("a"), expectStep("x", "step 2"), commandStep("b")});
        runner.stop();
        QVERIFY(!runner.lineEnded("x"));
        QTest::qWait(200);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(pty.device.receivedNow(), QByteArray("a\r"));
    }

    // To a device that reads nothing, command lines run no further ahead of
    // the line than the runner's bound, however many are given; once it reads
    // again, every one goes out, in order.
    void commandsRunAheadOnlySoFar() {
        PtyPort pty;
        QVERIFY(pty.open());
        pty.device.stopReading();
        StepRunner runner(pty.port, 5s);
        QSignalSpy idle(&runner, &StepRunner::idle);
        QList<SendStep> steps;
        QByteArray all;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray line = "command " + QByteArray::number(i);
            steps.append(commandStep(line));
            all += line + '\r';
        }
        runner.append(steps);
        QTest::qWait(200);
        const qint64 queued = pty.port.OutBufferCount();
        QVERIFY2(queued > 0 && queued < StepRunner::ahead + 64,
                 qPrintable(QStringLiteral("%1 bytes queued").arg(queued)));
        QVERIFY(runner.left() > 10000);
        pty.device.startReading();
        QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 10000);
        QTRY_COMPARE(pty.device.receivedNow(), all);
    }
};

QTEST_GUILESS_MAIN(tst_StepRunner)
#include "tst_steprunner.moc"
