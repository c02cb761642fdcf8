#include "sim/PtyEndpoint.h"

#include "support/FailureText.h"
#include "support/PortHolder.h"
#include "support/TerminalEnd.h"

#include <QtTest>

class tst_PtyEndpoint final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void carriesBytesBothWays();
    void largeOutputArrivesWholeAndInOrder();
    void survivesTheTerminalReconnecting();
    void lineRateHoldsReadingBack();
    void freesTheMarkOfAKilledTerminalAlone();

private:
    std::unique_ptr<PtyEndpoint> m_pty;
    // Adds up over the whole test, since one write may arrive in several pieces.
    QByteArray m_received;
};

void tst_PtyEndpoint::init() {
    auto made = PtyEndpoint::create();
    QVERIFY2(made.ok(), qPrintable(failureText(made)));
    m_pty = std::move(made).value();
    connect(m_pty.get(), &PtyEndpoint::received, this,
            [this](const QByteArray& bytes) { m_received += bytes; });
    connect(m_pty.get(), &PtyEndpoint::failed, this,
            [](const QString& reason) { QFAIL(qPrintable(reason)); });
}

void tst_PtyEndpoint::cleanup() {
    // The endpoint goes first, so that no late signal can add to the cleared bytes.
    m_pty.reset();
    m_received.clear();
}

void tst_PtyEndpoint::carriesBytesBothWays() {
    TerminalEnd terminal(m_pty->slavePath());
    QVERIFY(terminal.isOpen());
    // All 256 values, as a tty that is not in raw mode would act on some of them or change them,
    // such as CR, LF and Ctrl-C.
    const QByteArray everyByte = [] {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
        return bytes;
    }();
    terminal.write(everyByte);
    QTRY_COMPARE(m_received, everyByte);
    m_pty->write(everyByte);
    QTRY_COMPARE(terminal.received(), everyByte);
}

void tst_PtyEndpoint::largeOutputArrivesWholeAndInOrder() {
    TerminalEnd terminal(m_pty->slavePath());
    QSignalSpy drained(m_pty.get(), &PtyEndpoint::outputDrained);
    // Far more than the pty holds: most of it waits until the terminal reads.
    QByteArray output;
    // A little over 1 MiB of numbered lines, so a lost or swapped piece shows up in the
    // comparison.
    for (int i = 0; output.size() < 1 << 20; ++i)
        output += QByteArray::number(i) + "\r\n";
    m_pty->write(output);
    // Waits on the size alone, and compares the content once after that.
    QTRY_COMPARE_WITH_TIMEOUT(terminal.received().size(), output.size(), 20000);
    QCOMPARE(terminal.received(), output);
    // The signal must come once, when all is written, and not after each part.
    QCOMPARE(drained.size(), 1);
}

void tst_PtyEndpoint::survivesTheTerminalReconnecting() {
    {
        TerminalEnd first(m_pty->slavePath());
        first.write("first\r");
        QTRY_COMPARE(m_received, QByteArray("first\r"));
    }
    // No terminal at all for a while: the device must not take it for an end.
    QTest::qWait(100);
    TerminalEnd second(m_pty->slavePath());
    QVERIFY(second.isOpen());
    second.write("second\r");
    // The bytes of the first connection are still in m_received, hence both words.
    QTRY_COMPARE(m_received, QByteArray("first\rsecond\r"));
    m_pty->write("answer\r");
    QTRY_COMPARE(second.received(), QByteArray("answer\r"));
}

void tst_PtyEndpoint::lineRateHoldsReadingBack() {
    QElapsedTimer clock;
    clock.start();
    m_pty->setLineRate(true);
    qint64 mostAhead = -LineRatePacer::burstBytes;
    // Connected after the slot in init(), and slots run in the order of connection, so m_received
    // already holds the new bytes here.
    connect(m_pty.get(), &PtyEndpoint::received, this, [&] {
        // The clock starts before pacing does, so this count is never below what the pacer itself
        // could have earned.
        const qint64 carried = clock.nsecsElapsed() * LineRatePacer::bytesPerSecond / 1'000'000'000;
        mostAhead = std::max(mostAhead, m_received.size() - carried);
    });
    TerminalEnd terminal(m_pty->slavePath());
    // At 11520 bytes a second this takes about a quarter of a second, long enough for unpaced
    // reading to show.
    const QByteArray upload(3000, 'x');
    terminal.write(upload);
    QTRY_COMPARE(m_received.size(), upload.size());
    // Never more than the wire could have carried since pacing began, and a small burst.
    QVERIFY2(mostAhead <= LineRatePacer::burstBytes, qPrintable(QString::number(mostAhead)));
}

// A terminal's open marks the pty exclusive and its close clears the mark; one
// killed clears nothing, and the endpoint's own descriptor keeps the mark
// alive. The endpoint clears it once no terminal holds the port, never before:
// not while the one it found is gone but another, which root may open, holds it.
void tst_PtyEndpoint::freesTheMarkOfAKilledTerminalAlone() {
    const QString path = m_pty->slavePath();
    PortHolder first(path, PortHolder::Exclusive);
    QVERIFY(first.isHolding());
    QTest::qWait(1000);
    QVERIFY(isMarkedExclusive(path));
    PortHolder second(path, PortHolder::Exclusive);
    QVERIFY(second.isHolding());
    first.kill();
    QTest::qWait(1000);
    QVERIFY(isMarkedExclusive(path));
    second.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!isMarkedExclusive(path), 2000);
}

QTEST_GUILESS_MAIN(tst_PtyEndpoint)
#include "tst_ptyendpoint.moc"
