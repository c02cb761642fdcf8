/*
 * Checks which processes are reported as holding a port, with ptys standing in for ports. A case
 * opens a terminal on the port in this process or through a PortHolder, or forks a copy of the
 * device's side, and then looks the path up twice: with portHolders, and with portHoldersAmong
 * limited to a known pid. Both lookups have to agree. Other tests end a holder between two lookups
 * and tell a pty from other paths.
 */
#include "serial/PortHolders.h"

#include "support/PortHolder.h"
#include "support/Pty.h"

#include <QFile>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A forked copy of this process, with all its descriptors: another device
// side, which keeps the master and a terminal descriptor of its own.
class ForkedDeviceSide final {
public:
    // Two pipes keep parent and child in step: the child writes a byte to `ready` once it runs,
    // then waits on `release`. If a pipe or the fork fails, isReady() stays false.
    ForkedDeviceSide() {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        // The fork copies the descriptors open at this moment, so the Pty to be copied must exist
        // before this object is made.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char answer = 1;
            [[maybe_unused]] auto written = ::write(ready[1], &answer, 1);
            char byte = 0;
            // Waits for the parent to close its end, which makes the read return 0. That works
            // only because the child closed its own copy of the write end above. _exit then skips
            // the exit handlers and destructors copied from the parent.
            [[maybe_unused]] auto read = ::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char answer = 0;
        // The parent has closed its own write end by now, so a child that died, or was never made,
        // gives end of file here and not an endless wait.
        m_ready = ::read(ready[0], &answer, 1) == 1 && answer == 1;
        ::close(ready[0]);
    }
    // Closing the pipe is what lets the child end, so it must come before waitpid, which would
    // otherwise wait forever.
    ~ForkedDeviceSide() {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    ForkedDeviceSide(const ForkedDeviceSide&) = delete;
    ForkedDeviceSide& operator=(const ForkedDeviceSide&) = delete;
    [[nodiscard]] bool isReady() const { return m_ready; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_ready = false;
};

// Where a terminal is open on the port under test; ForkedDeviceSide opens none, it only duplicates
// the descriptors of the device's side.
enum class Holder { None, ThisProcess, Another, AnotherOnAnotherPort, ForkedDeviceSide };

} // namespace

Q_DECLARE_METATYPE(Holder)

// Who holds a port, as told when it is refused: the device's own side of the
// pty is no holder, a terminal is, in this process or another.
class tst_PortHolders final : public QObject {
    Q_OBJECT
private slots:
    void findsTheTerminalsOfAPort_data() {
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<bool>("found");
        QTest::newRow("the device's side alone") << Holder::None << false;
        QTest::newRow("a terminal in the device's process") << Holder::ThisProcess << true;
        QTest::newRow("a terminal in another process") << Holder::Another << true;
        QTest::newRow("another process on another port") << Holder::AnotherOnAnotherPort << false;
        QTest::newRow("a copy of the device's side") << Holder::ForkedDeviceSide << false;
    }
    void findsTheTerminalsOfAPort() {
        QFETCH(Holder, holder);
        QFETCH(bool, found);
        Pty device;
        Pty other;
        const QString path = device.slavePath();
        // Declared outside the switch, like the two optionals below, so that what a case opens
        // stays open through the lookups.
        QFile here(path);
        std::optional<PortHolder> another;
        std::optional<ForkedDeviceSide> forked;
        // The pid to look for. Unless another process is started as holder it stays this one,
        // which must not be found when it has only the device's side.
        qint64 pid = QCoreApplication::applicationPid();
        switch (holder) {
        case Holder::None:
            break;
        case Holder::ThisProcess:
            QVERIFY(here.open(QIODevice::ReadWrite));
            break;
        case Holder::Another:
        case Holder::AnotherOnAnotherPort:
            another.emplace(holder == Holder::Another ? path : other.slavePath(), 0);
            QVERIFY(another->isHolding());
            // For a holder on the other port this pid is alive and does hold a terminal, yet must
            // not be found under `path`.
            pid = another->pid();
            break;
        case Holder::ForkedDeviceSide:
            forked.emplace();
            QVERIFY(forked->isReady());
            break;
        }

        const std::vector<HoldingProcess> holders = portHolders(path);
        QCOMPARE(holders.size(), size_t(found ? 1 : 0));
        if (found) {
            QCOMPARE(holders.front().pid, pid);
            QCOMPARE(holders.front().command, QStringLiteral("tst_portholders"));
        }
        // Followed by its pid alone, as once found.
        QCOMPARE(portHoldersAmong(path, {pid}).size(), size_t(found ? 1 : 0));
    }

    void aHolderGoneIsNoLongerFound() {
        Pty device;
        const QString path = device.slavePath();
        PortHolder holder(path, PortHolder::Exclusive);
        QVERIFY(holder.isHolding());
        // Taken before the kill, so that both lookups ask about the same process.
        const qint64 pid = holder.pid();
        QCOMPARE(portHoldersAmong(path, {pid}).size(), size_t(1));
        holder.kill();
        QVERIFY(portHoldersAmong(path, {pid}).empty());
        QVERIFY(portHolders(path).empty());
    }

    // A character device that is no pty and a path that does not exist both have to give a plain
    // false.
    void knowsAPseudoTerminal() {
        Pty device;
        QVERIFY(isPseudoTerminal(device.slavePath()));
        QVERIFY(!isPseudoTerminal(QStringLiteral("/dev/null")));
        QVERIFY(!isPseudoTerminal(QStringLiteral("/dev/glcdterm-no-such-device")));
    }
};

QTEST_GUILESS_MAIN(tst_PortHolders)
#include "tst_portholders.moc"
