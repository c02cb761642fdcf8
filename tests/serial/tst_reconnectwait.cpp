/*
 * Runs ReconnectWait through tables of events and compares the step it asks for after each one.
 * `apply` turns an event into a call on the wait, and `turns` feeds a row's events in order to a
 * single object, so an expectation rests on the state the earlier events left. The steps are only
 * compared, not carried out: no device is opened and no event loop runs.
 */
#include "serial/ReconnectWait.h"

#include <QtTest>

namespace {

using Step = ReconnectWait::Step;

// One turn of the wait: what happened, and the step it asks for.
struct Turn {
    // Detected, Absent and Another all end in the same call, detected(), and differ only in the
    // presence flag and the path given to it.
    enum class Event : quint8 {
        Lost,
        Detected,
        Absent,
        Another, // another device present under the number
        Opened,
        OpenFailed,
        Stop,
        Off
    } event;
    // Stop and Off return no step of their own; rows give Step::Nothing for them.
    Step step;
};
using Turns = QList<Turn>;

// Plays one event on the wait. The device lost is number 3 with the path ending in FTDI_A, and the
// other events are measured against that.
Step apply(ReconnectWait& wait, Turn::Event event) {
    switch (event) {
    case Turn::Event::Lost:
        return wait.lost(3, QStringLiteral("/dev/serial/by-id/usb-FTDI_A"));
    case Turn::Event::Detected:
        return wait.detected(true, QStringLiteral("/dev/serial/by-id/usb-FTDI_A"));
    case Turn::Event::Absent:
        // The path is the right one but nothing is present, so the wait has to heed the flag as
        // well as the path.
        return wait.detected(false, QStringLiteral("/dev/serial/by-id/usb-FTDI_A"));
    case Turn::Event::Another:
        // Something is present under the number, and only the path tells that it is not the device
        // that was lost.
        return wait.detected(true, QStringLiteral("/dev/serial/by-id/usb-FTDI_B"));
    case Turn::Event::Opened:
        return wait.reconnected(true);
    case Turn::Event::OpenFailed:
        return wait.reconnected(false);
    case Turn::Event::Stop:
        wait.stop();
        return Step::Nothing;
    case Turn::Event::Off:
        wait.setEnabled(false);
        return Step::Nothing;
    }
    // The switch returns for every enumerator; this gives the function a result for any other
    // value.
    return Step::Nothing;
}

} // namespace

// Lets Qt Test keep a whole list of turns in one table column.
Q_DECLARE_METATYPE(Turns)

class tst_ReconnectWait final : public QObject {
    Q_OBJECT
private slots:
    void turns_data() {
        using E = Turn::Event;
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Turns>("turns");
        QTest::addColumn<bool>("waitingAtEnd");

        QTest::newRow("off: the loss is reported, nothing is waited for")
            << false << Turns{{E::Lost, Step::Report}, {E::Detected, Step::Nothing}} << false;
        // The second Detected comes while the opening asked for is still unanswered and must not
        // ask for another. After Opened the wait is over, so the last Detected gives nothing
        // either.
        QTest::newRow("on: waits until the device is back, then reconnects once")
            << true << Turns{{E::Lost, Step::Wait},        {E::Absent, Step::Nothing},
                             {E::Absent, Step::Nothing},   {E::Detected, Step::Reconnect},
                             {E::Detected, Step::Nothing}, {E::Opened, Step::Reconnected},
                             {E::Detected, Step::Nothing}}
            << false;
        QTest::newRow("another device under the number is not connected to")
            << true
            << Turns{{E::Lost, Step::Wait},
                     {E::Another, Step::Nothing},
                     {E::Another, Step::Nothing},
                     {E::Detected, Step::Reconnect},
                     {E::Opened, Step::Reconnected}}
            << false;
        // A failed opening does not end the wait: the next Detected asks for Reconnect again, with
        // no new Lost between them.
        QTest::newRow("a failed opening waits for the next run")
            << true
            << Turns{{E::Lost, Step::Wait},
                     {E::Detected, Step::Reconnect},
                     {E::OpenFailed, Step::Nothing},
                     {E::Detected, Step::Reconnect},
                     {E::Opened, Step::Reconnected}}
            << false;
        QTest::newRow("the user's choice stops the wait")
            << true
            << Turns{{E::Lost, Step::Wait}, {E::Stop, Step::Nothing}, {E::Detected, Step::Nothing}}
            << false;
        // The answer to an opening can arrive after the stop. It must then give Nothing, not
        // Reconnected.
        QTest::newRow("stopped while reconnecting, a late opening counts for nothing")
            << true
            << Turns{{E::Lost, Step::Wait},
                     {E::Detected, Step::Reconnect},
                     {E::Stop, Step::Nothing},
                     {E::Opened, Step::Nothing}}
            << false;
        QTest::newRow("turned off while waiting, the wait stops")
            << true
            << Turns{{E::Lost, Step::Wait}, {E::Off, Step::Nothing}, {E::Detected, Step::Nothing}}
            << false;
        QTest::newRow("turned off, a later loss is reported")
            << true << Turns{{E::Off, Step::Nothing}, {E::Lost, Step::Report}} << false;
        // The only row that ends while waiting, and so the only one in which the number waited for
        // is checked.
        QTest::newRow("lost again after the return: a new wait")
            << true
            << Turns{{E::Lost, Step::Wait},
                     {E::Detected, Step::Reconnect},
                     {E::Opened, Step::Reconnected},
                     {E::Lost, Step::Wait}}
            << true;
        // An opening that no wait asked for is not reported as a reconnection.
        QTest::newRow("a detection with no wait does nothing")
            << true << Turns{{E::Detected, Step::Nothing}, {E::Opened, Step::Nothing}} << false;
    }
    void turns() {
        QFETCH(bool, enabled);
        QFETCH(Turns, turns);
        QFETCH(bool, waitingAtEnd);
        ReconnectWait wait;
        wait.setEnabled(enabled);
        // Stops at the first wrong turn, since the later ones build on it; the message counts
        // turns from 0.
        for (qsizetype i = 0; i < turns.size(); ++i)
            QVERIFY2(apply(wait, turns[i].event) == turns[i].step,
                     qPrintable(QStringLiteral("turn %1").arg(i)));
        // waitingFor() is empty when nothing is waited for, so it is read only in rows that expect
        // a value. The 3 is the number given to lost().
        QCOMPARE(wait.waitingFor().has_value(), waitingAtEnd);
        if (waitingAtEnd)
            QCOMPARE(*wait.waitingFor(), qint16(3));
    }
};

QTEST_APPLESS_MAIN(tst_ReconnectWait)
#include "tst_reconnectwait.moc"
