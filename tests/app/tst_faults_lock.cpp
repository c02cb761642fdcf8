#include "serial/PortFailure.h"
#include "serial/PortLockFile.h"
#include "support/FakeDeviceLister.h"
#include "support/OpenDescriptors.h"
#include "support/PortHolder.h"
#include "support/PortLockFiles.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QtTest>

#include <cstring>

namespace {

// Why the checks cannot run here; empty when they can.
QString s_cannotRun;
// Made while this process is still root.
OtherUsersLockFiles* s_otherUsers = nullptr;

enum class Leave { Disconnect, CloseWindow, DeviceLost };

} // namespace

Q_DECLARE_METATYPE(Leave)

// How serial programs hold a port: a port another program holds exclusively
// or under the advisory lock is refused, for root too, naming that program, and
// the lock is taken while connected and let go after. What a killed program
// leaves, a mark or a lock file, is told as that, not as a program that holds it. Runs as the user
// it is started as; with
// --unprivileged, as a user without rights.
class tst_FaultsLock final : public QObject {
    Q_OBJECT

    static std::unique_ptr<WindowDriver> windowOn(const QString& path) {
        auto driver = std::make_unique<WindowDriver>(machineWith(path));
        driver->detect();
        // Entry 1 is the path just detected, which is why the refusal below speaks of COM1.
        driver->choose(1);
        return driver;
    }

private slots:
    void init() {
        if (!s_cannotRun.isEmpty())
            QSKIP(qPrintable(s_cannotRun));
    }

    void portHeldByAnotherIsRefused_data() {
        QTest::addColumn<int>("holds");
        QTest::newRow("under the lock") << int(PortHolder::Locked);
        QTest::newRow("exclusive") << int(PortHolder::Exclusive);
        QTest::newRow("exclusive and under the lock")
            << int(PortHolder::Exclusive | PortHolder::Locked);
    }
    void portHeldByAnotherIsRefused() {
        QFETCH(int, holds);
        Pty device;
        const QString path = device.slavePath();
        const termios before = device.slaveTermios();
        PortHolder holder(path, holds);
        QVERIFY(holder.isHolding());
        const auto driver = windowOn(path);
        const int held = openDescriptors(path);

        driver->clickConnect();
        QVERIFY(!driver->connected());
        QVERIFY(!driver->port().PortOpen());
        QVERIFY(driver->message());
        const QString text = driver->message()->text();
        QCOMPARE(text, QStringLiteral("COM1 (%1): the port is in use by another program: "
                                      "tst_faults_lock (PID %2).")
                           .arg(path)
                           .arg(holder.pid()));
        QCOMPARE(openDescriptors(path), held);
        // The other program's line settings are left as they were.
        const termios after = device.slaveTermios();
        QCOMPARE(cfgetispeed(&after), cfgetispeed(&before));
        QCOMPARE(after.c_cflag, before.c_cflag);
        driver->message()->button(QMessageBox::Ok)->click();

        holder.letGo();
        driver->clickConnect();
        QVERIFY(driver->connected());
        driver->typeLine(QStringLiteral("free"));
        QTRY_COMPARE(device.received(), QByteArray("free\r"));
    }

    // Nothing runs after SIGKILL. The lock goes with the descriptor; the
    // exclusive mark stays, as the device's own side keeps the pty alive.
    void killedHoldersPortIsToldTruly_data() {
        QTest::addColumn<int>("holds");
        QTest::addColumn<bool>("leftMarked");
        QTest::newRow("under the lock") << int(PortHolder::Locked) << false;
        QTest::newRow("exclusive") << int(PortHolder::Exclusive) << true;
        QTest::newRow("exclusive and under the lock")
            << int(PortHolder::Exclusive | PortHolder::Locked) << true;
    }
    void killedHoldersPortIsToldTruly() {
        QFETCH(int, holds);
        QFETCH(bool, leftMarked);
        Pty device;
        const QString path = device.slavePath();
        PortHolder holder(path, holds);
        QVERIFY(holder.isHolding());
        holder.kill();
        QCOMPARE(device.isExclusive(), leftMarked);
        const auto driver = windowOn(path);

        driver->clickConnect();
        if (leftMarked) {
            QVERIFY(!driver->connected());
            QVERIFY(driver->message());
            const QString text = driver->message()->text();
            QCOMPARE(text, QStringLiteral("COM1 (%1): %2.").arg(path, portLeftMarkedReason()));
            QVERIFY(!text.contains(portInUseReason()));
            driver->message()->button(QMessageBox::Ok)->click();
            // What the device's side does to free it.
            device.clearExclusive();
            driver->clickConnect();
        }
        QVERIFY(driver->connected());
        driver->typeLine(QStringLiteral("free"));
        QTRY_COMPARE(device.received(), QByteArray("free\r"));
    }

    // Another user's lock file, which the serial library may not remove: its
    // program runs and holds the port, or has ended and left it. Root may
    // remove any whose program has ended, in the library's form or in another
    // that the library does not read, and connects.
    void otherUsersLockFileIsNamed_data() {
        QTest::addColumn<bool>("programEnded");
        QTest::addColumn<bool>("libraryForm");
        QTest::newRow("its program runs") << false << true;
        QTest::newRow("its program has ended") << true << true;
        QTest::newRow("of another form, its program runs") << false << false;
        QTest::newRow("of another form, its program has ended") << true << false;
    }
    void otherUsersLockFileIsNamed() {
        QFETCH(bool, programEnded);
        QFETCH(bool, libraryForm);
        Pty device;
        const QString path = device.slavePath();
        Pty elsewhere;
        PortHolder program(elsewhere.slavePath(), 0);
        const qint64 pid = program.pid();
        // An older terminal's: the pid padded, the program and its user after it.
        const QByteArray contents =
            libraryForm ? serialLibraryLockFile(pid)
                        : QStringLiteral("%1 terminal alice\n").arg(pid, 10).toLatin1();
        if (programEnded)
            program.kill();
        if (!s_otherUsers->write(path, contents))
            QSKIP("another user's lock file cannot be written: this test is not run as root");
        const auto cleanup = qScopeGuard([&] { s_otherUsers->remove(path); });
        const auto driver = windowOn(path);

        driver->clickConnect();
        if (programEnded && ::geteuid() == 0) {
            QVERIFY(driver->connected());
            QCOMPARE(PortLockFile::of(path)->pid, QCoreApplication::applicationPid());
            return;
        }
        QVERIFY(!driver->connected());
        QVERIFY(driver->message());
        const QString lock = PortLockFile::pathFor(path);
        if (programEnded)
            QCOMPARE(driver->message()->text(),
                     QStringLiteral("COM1 (%1): the port's lock file %2, of the user root, was "
                                    "left by process %3, a program that has ended; only root may "
                                    "remove it (sudo rm %2).")
                         .arg(path, lock)
                         .arg(pid));
        else
            QCOMPARE(driver->message()->text(),
                     QStringLiteral("COM1 (%1): the port is in use by another program: "
                                    "tst_faults_lock (PID %2).")
                         .arg(path)
                         .arg(pid));
    }

    void lockIsHeldWhileConnected_data() {
        QTest::addColumn<Leave>("leave");
        QTest::newRow("Disconnect") << Leave::Disconnect;
        QTest::newRow("closing the window") << Leave::CloseWindow;
        QTest::newRow("the device lost") << Leave::DeviceLost;
    }
    void lockIsHeldWhileConnected() {
        QFETCH(Leave, leave);
        Pty device;
        const QString path = device.slavePath();
        auto driver = windowOn(path);
        QVERIFY(lockIsFree(path));
        driver->clickConnect();
        QVERIFY(driver->connected());
        QVERIFY(!lockIsFree(path));
        {
            // The block ends this second holder before the port is left, so it cannot affect the
            // checks that follow.
            PortHolder other(path, PortHolder::Locked);
            QVERIFY(!other.isHolding());
        }

        switch (leave) {
        case Leave::Disconnect:
            // The same button disconnects once the port is open.
            driver->clickConnect();
            break;
        case Leave::CloseWindow:
            driver->action(u"Exit")->trigger();
            break;
        case Leave::DeviceLost:
            // The hang-up reaches the window through the event loop, hence the wait; the other two
            // ways are checked at once.
            device.closeMaster();
            QTRY_VERIFY(!driver->connected());
            break;
        }
        QVERIFY(!driver->port().PortOpen());
        // With its master closed the slave path is gone and its lock cannot be probed, so the
        // descriptors are counted instead.
        if (leave != Leave::DeviceLost)
            QVERIFY(lockIsFree(path));
        else
            QCOMPARE(openDescriptors(path), 0);
    }
};

int main(int argc, char* argv[]) {
    OtherUsersLockFiles otherUsers;
    s_otherUsers = &otherUsers;
    QList<char*> arguments(argv, argv + argc);
    if (const auto it = std::ranges::find_if(
            arguments, [](const char* a) { return std::strcmp(a, "--unprivileged") == 0; });
        it != arguments.end()) {
        arguments.erase(it);
        s_cannotRun = becomeAUserWithoutRights();
    }
    int count = int(arguments.size());
    arguments.append(nullptr);
    QApplication app(count, arguments.data());
    tst_FaultsLock test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "tst_faults_lock.moc"
