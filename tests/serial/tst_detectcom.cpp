/*
 * Checks how DetectCom turns the serial devices of a machine into COM numbers and answers for
 * them. Each probe gets a lister that reads from a Machine, and what a test changes there reaches
 * the probe at the next scan(). A device keeps its number while it is away, until a newcomer needs
 * it, so the tests look at paths and descriptions after devices go and come back. One test uses
 * pseudo-terminals to show that a port is not opened once its link leads to someone else.
 */
#include "serial/DetectCom.h"
#include "serial/PortCom.h"

#include "support/Pty.h"
#include "support/PtyStranger.h"

#include <QtTest>

#include <memory>

namespace {

// What the machine holds, set by the test between scans.
struct Machine {
    QList<SerialDevice> present;
    // A path missing here gets an empty answer, and the probe's description is then the path
    // alone.
    QHash<QString, QString> says; // by path: what describe() answers
    QStringList described;        // paths, in the order describe() was asked
};

class ScriptedLister final : public DeviceLister {
public:
    // Keeps a reference, so the Machine has to outlive the probe that owns this lister. The tests
    // declare the Machine first, which makes it the last to be destroyed.
    explicit ScriptedLister(Machine& machine)
        : m_machine(machine) {}
    [[nodiscard]] QList<SerialDevice> list() override { return m_machine.present; }
    [[nodiscard]] QString describe(const SerialDevice& device) override {
        // Noted for a device with nothing to say as well, so that the tests can count how often
        // the probe asks.
        m_machine.described.append(device.path);
        return m_machine.says.value(device.path);
    }

private:
    Machine& m_machine;
};

// Counts from 0 while COM numbers count from 1: in a first scan of ttyUsbs(), /dev/ttyUSB0 becomes
// COM1.
SerialDevice ttyUsb(int index) { return {QStringLiteral("/dev/ttyUSB%1").arg(index), {}, false}; }

QList<SerialDevice> ttyUsbs(int count) {
    QList<SerialDevice> devices;
    for (int i = 0; i < count; ++i)
        devices.append(ttyUsb(i));
    return devices;
}

} // namespace

class tst_DetectCom final : public QObject {
    Q_OBJECT
private slots:
    void probeAnswersForWellFormedNamesOfPresentPorts_data();
    void probeAnswersForWellFormedNamesOfPresentPorts();
    void probeFollowsTheLatestScan();
    void devicePathOutlivesTheDevice();
    void aLinkThatWentStaleSinceTheScanIsNotOpened();
    void newDevicesAreDescribedOnce();
    void descriptionShowsPathAndWhatTheDeviceSays();
    void sixteenthDeviceIsNotDescribed();
    void newcomerInTheNumberOfTheDeviceGoneLongestIsDescribedAnew();
};

void tst_DetectCom::probeAnswersForWellFormedNamesOfPresentPorts_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("present");

    // The test has twelve devices present, so COM12 is the last port that exists and COM13 the
    // first that does not.
    QTest::newRow("COM1") << QByteArray("COM1") << true;
    QTest::newRow("COM7") << QByteArray("COM7") << true;
    QTest::newRow("COM12") << QByteArray("COM12") << true;
    QTest::newRow("COM13, not present") << QByteArray("COM13") << false;
    QTest::newRow("COM16, not present") << QByteArray("COM16") << false;
    // Many of the malformed names are built around 7, a port that is present. A lenient parser
    // that still read 7 out of them would answer yes and be caught.
    QTest::newRow("leading zero") << QByteArray("COM07") << false;
    QTest::newRow("space") << QByteArray("COM 7") << false;
    QTest::newRow("trailing space") << QByteArray("COM7 ") << false;
    QTest::newRow("sign") << QByteArray("COM+7") << false;
    QTest::newRow("negative") << QByteArray("COM-7") << false;
    QTest::newRow("COM0") << QByteArray("COM0") << false;
    QTest::newRow("COM17") << QByteArray("COM17") << false;
    // This is 65536 + 7, and the next is 4294967296 + 7. Cut to 16 or 32 bits they would name
    // COM7, which is present.
    QTest::newRow("wraps to 7 in 16 bits") << QByteArray("COM65543") << false;
    QTest::newRow("wraps to 7 in 32 bits") << QByteArray("COM4294967303") << false;
    QTest::newRow("lower case") << QByteArray("com7") << false;
    QTest::newRow("no number") << QByteArray("COM") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("prefix before") << QByteArray("XCOM7") << false;
    QTest::newRow("text after") << QByteArray("COM7x") << false;
    QTest::newRow("other kind of port") << QByteArray("LPT1") << false;
}

void tst_DetectCom::probeAnswersForWellFormedNamesOfPresentPorts() {
    QFETCH(QByteArray, name);
    QFETCH(bool, present);
    Machine machine;
    machine.present = ttyUsbs(12);
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    probe.scan();

    // Any positive value counts as present; the test does not fix which.
    QCOMPARE(probe.GetDefaultCommConfig(name) > 0, present);
}

void tst_DetectCom::probeFollowsTheLatestScan() {
    Machine machine;
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    machine.present = ttyUsbs(2);
    // Two devices are there, but no scan has seen them yet, so the answer is still 0.
    QCOMPARE(probe.GetDefaultCommConfig("COM1"), 0);

    probe.scan();
    QVERIFY(probe.GetDefaultCommConfig("COM1") > 0);
    QVERIFY(probe.GetDefaultCommConfig("COM2") > 0);

    // The remaining device keeps COM2 and does not move up into COM1, so a number goes on meaning
    // the same device when another is unplugged.
    machine.present = {ttyUsb(1)};
    probe.scan();
    QCOMPARE(probe.GetDefaultCommConfig("COM1"), 0);
    QVERIFY(probe.GetDefaultCommConfig("COM2") > 0);
}

void tst_DetectCom::devicePathOutlivesTheDevice() {
    Machine machine;
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    machine.present = ttyUsbs(2);
    probe.scan();
    machine.present = {};
    probe.scan();

    // The paths stay although both devices are absent. Number 3 was never given out, and 0, -1 and
    // 17 are asked to see that numbers out of range give an empty string as well.
    QCOMPARE(probe.devicePath(1), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(probe.devicePath(2), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(probe.devicePath(3), QString());
    QCOMPARE(probe.devicePath(0), QString());
    QCOMPARE(probe.devicePath(-1), QString());
    QCOMPARE(probe.devicePath(17), QString());
}

// The pty goes to someone else between the scan that listed its link and the
// open: the open is refused, and the stranger gets nothing.
void tst_DetectCom::aLinkThatWentStaleSinceTheScanIsNotOpened() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("device"));
    auto own = std::make_unique<Pty>();
    QVERIFY(QFile::link(own->slavePath(), link));
    Machine machine;
    machine.present = {{link, {}, true}};
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    probe.scan();
    QCOMPARE(probe.devicePath(1), link);

    // Copied first, since the next line destroys the Pty. That frees its number, which the
    // stranger has to get for the test to mean anything; if another process was quicker, the test
    // is skipped.
    const QString slavePath = own->slavePath();
    own.reset();
    const auto stranger = ptyTakingOver(slavePath, link);
    if (!stranger)
        QSKIP("another process holds the pty's number");
    // No scan has run since, so the port still counts as present and identity() still gives the
    // link. devicePath() is the one that notices the change and returns nothing.
    QVERIFY(probe.GetDefaultCommConfig("COM1") > 0);
    QCOMPARE(probe.devicePath(1), QString());
    QCOMPARE(probe.identity(1), link);
    PortCom port(probe);
    port.setCommPort(1);
    const auto opened = port.setPortOpen(true);
    QVERIFY(!opened.ok());
    QVERIFY2(opened.failure().message().startsWith(QStringLiteral("COM1: no such port")),
             qPrintable(opened.failure().message()));
    // Output after the refused open must go nowhere. Had the port been opened after all, these two
    // bytes could turn up at the stranger.
    port.setOutput("x\r");
    QCOMPARE(stranger->receivedNow(), QByteArray());
}

void tst_DetectCom::newDevicesAreDescribedOnce() {
    Machine machine;
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    machine.present = {ttyUsb(0)};
    probe.scan();
    probe.scan();
    machine.present = {};
    probe.scan();
    // The known device comes back listed behind a newcomer. Only the newcomer is asked about, so
    // five scans lead to two questions, in the order in which the devices were first seen.
    machine.present = {ttyUsb(1), ttyUsb(0)};
    probe.scan();
    probe.scan();

    QCOMPARE(machine.described, (QStringList{ttyUsb(0).path, ttyUsb(1).path}));
}

void tst_DetectCom::descriptionShowsPathAndWhatTheDeviceSays() {
    Machine machine;
    machine.present = ttyUsbs(2);
    machine.says.insert(ttyUsb(0).path, QStringLiteral("FT232R USB UART, FTDI"));
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    probe.scan();
    QCOMPARE(probe.description(1), QStringLiteral("/dev/ttyUSB0: FT232R USB UART, FTDI"));
    QCOMPARE(probe.description(2), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(probe.description(3), QString());
    QCOMPARE(probe.description(0), QString());
    QCOMPARE(probe.description(17), QString());

    // Gone, the entry says so; back, it says again what the device said when first seen.
    machine.says.clear();
    // The lister's answers are cleared by now, so the text that returns with /dev/ttyUSB0 below
    // can come only from what the probe remembered.
    machine.present = {ttyUsb(1)};
    probe.scan();
    QCOMPARE(probe.description(1), QStringLiteral("/dev/ttyUSB0: not present"));
    QCOMPARE(probe.description(2), QStringLiteral("/dev/ttyUSB1"));
    machine.present = ttyUsbs(2);
    probe.scan();
    QCOMPARE(probe.description(1), QStringLiteral("/dev/ttyUSB0: FT232R USB UART, FTDI"));
}

void tst_DetectCom::sixteenthDeviceIsNotDescribed() {
    Machine machine;
    machine.present = ttyUsbs(16);
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    probe.scan();

    // Fifteen numbers are given out, COM1 to COM15. The sixteenth device, /dev/ttyUSB15, gets
    // none, so the lister is not asked about it.
    QCOMPARE(machine.described.size(), 15);
    QVERIFY(!machine.described.contains(ttyUsb(15).path));
    QCOMPARE(probe.GetDefaultCommConfig("COM16"), 0);
}

void tst_DetectCom::newcomerInTheNumberOfTheDeviceGoneLongestIsDescribedAnew() {
    Machine machine;
    // Fifteen devices take up the numbers there are, so a newcomer can get one only from a device
    // that is gone.
    machine.present = ttyUsbs(15);
    DetectCom probe(std::make_unique<ScriptedLister>(machine));
    probe.scan();
    // Takes away /dev/ttyUSB0, the holder of COM1. The scan that follows lets the probe see it
    // gone before the newcomer appears.
    machine.present.removeFirst();
    probe.scan();
    const SerialDevice newcomer{QStringLiteral("/dev/ttyACM0"), {}, false};
    machine.says.insert(newcomer.path, QStringLiteral("modem"));
    machine.present.append(newcomer);
    probe.scan();

    // COM1 now stands for the newcomer, with a path and a description of its own and nothing left
    // over from /dev/ttyUSB0.
    QCOMPARE(probe.devicePath(1), newcomer.path);
    QCOMPARE(probe.description(1), QStringLiteral("/dev/ttyACM0: modem"));
    QCOMPARE(probe.GetDefaultCommConfig("COM1"), 1);
}

QTEST_GUILESS_MAIN(tst_DetectCom)
#include "tst_detectcom.moc"
