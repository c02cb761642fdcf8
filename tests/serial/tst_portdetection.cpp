/*
 * Checks how serial devices get and keep their port numbers over several detection runs. The tests
 * change a fake sysfs tree between runs, a DetectCom reads it through a SysfsDeviceLister, and
 * DetectComPorts writes the numbers now present into a string list. One probe serves all the runs
 * of a case, since a later run is judged by the numbers that earlier ones gave out. The cases
 * reach from devices that go and come back to a full set of ports, an adapter that returns under
 * another tty name, and a virtual port behind a link.
 */
#include "support/FakeSysfsTree.h"
#include "support/Pty.h"

#include "serial/PortDetection.h"
#include "serial/SysfsDeviceLister.h"

#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// Derived from the tty name alone, so a name that is plugged again brings the same by-id link and
// counts as the same device: ttyUSB0 gives usb-Maker_ttyUSB0-if00-port0 each time.
QString byIdOf(const QString& ttyName) {
    return QStringLiteral("usb-Maker_%1-if00-port0").arg(ttyName);
}

// Plugs and unplugs until exactly `names` are present: ttyS ports as UARTs,
// the others as USB devices with a by-id link.
void makePresent(FakeSysfsTree& tree, QStringList& present, const QStringList& names) {
    // On entry `present` must match what the tree holds; it is replaced only at the end, so both
    // loops compare against the state before this run.
    for (const QString& name : present) {
        if (!names.contains(name))
            tree.unplug(name);
    }
    for (const QString& name : names) {
        if (present.contains(name))
            continue;
        // The 4 is the UART type: the lister takes a ttyS of this type for a real port, and passes
        // over one of type 0.
        if (name.startsWith(QStringLiteral("ttyS")))
            tree.addUart(name, 4);
        else
            tree.plugUsb(name, byIdOf(name));
    }
    present = names;
}

// Counts from zero as the kernel does: 3 gives ttyUSB0 to ttyUSB2.
QStringList ttyUsbNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("ttyUSB%1").arg(i));
    return names;
}

// Port numbers start at 1 and `last` is included, so fifteen devices ttyUSB0 to ttyUSB14 match 1
// to 15.
QStringList numbersUpTo(int last) {
    QStringList numbers;
    for (int p = 1; p <= last; ++p)
        numbers.append(QString::number(p));
    return numbers;
}

} // namespace

class tst_PortDetection final : public QObject {
    Q_OBJECT
private slots:
    void detectionRuns_data();
    void detectionRuns();
    void probesPortsByTheirNames();
    void replugUnderAnotherNameKeepsTheNumber();
    void virtualPortIsDetected();
};

// A row lists the ttys present at each run, in order; the expected numbers are those after the
// last run only.
void tst_PortDetection::detectionRuns_data() {
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QStringList>("ListCom");

    QTest::newRow("no port") << QList<QStringList>{{}} << QStringList{};
    // ttyS0, ttyUSB0 and ttyUSB1 become 1, 2 and 3. When ttyUSB0 goes, ttyUSB1 stays 3 and does
    // not move up.
    QTest::newRow("ports 1 and 3")
        << QList<QStringList>{{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0"),
                               QStringLiteral("ttyUSB1")},
                              {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1")}}
        << QStringList{QStringLiteral("1"), QStringLiteral("3")};
    QTest::newRow("port removed after it was seen")
        << QList<QStringList>{{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")},
                              {QStringLiteral("ttyS0")}}
        << QStringList{QStringLiteral("1")};
    QTest::newRow("every port removed")
        << QList<QStringList>{{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}, {}}
        << QStringList{};
    // ttyUSB0 was there first and has 1, so ttyS0 becomes 2 and keeps it even once it is alone.
    QTest::newRow("port added later gets the next number")
        << QList<QStringList>{{QStringLiteral("ttyUSB0")},
                              {QStringLiteral("ttyUSB0"), QStringLiteral("ttyS0")},
                              {QStringLiteral("ttyS0")}}
        << QStringList{QStringLiteral("2")};
    // ttyUSB1 has 2 and goes; ttyACM0 then gets 3, not the 2 that is absent, so ttyUSB1 finds its
    // 2 again.
    QTest::newRow("port back after it went")
        << QList<QStringList>{{QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")},
                              {QStringLiteral("ttyUSB0")},
                              {QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0")},
                              {QStringLiteral("ttyUSB1"), QStringLiteral("ttyACM0")}}
        << QStringList{QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("fifteen ports") << QList<QStringList>{ttyUsbNames(15)} << numbersUpTo(15);
    QTest::newRow("a sixteenth device: port 16 names none")
        << QList<QStringList>{ttyUsbNames(16)} << numbersUpTo(15);
}

void tst_PortDetection::detectionRuns() {
    QFETCH(QList<QStringList>, runs);
    QFETCH(QStringList, ListCom);
    FakeSysfsTree tree;
    DetectCom probe(std::make_unique<SysfsDeviceLister>(tree.folders()));
    QStringList present;
    // A leftover entry that no row expects: a run has to replace the list, not add to it.
    QStringList detected{QStringLiteral("9")};

    for (const QStringList& run : runs) {
        makePresent(tree, present, run);
        DetectComPorts(probe, detected);
    }

    QCOMPARE(detected, ListCom);
}

void tst_PortDetection::probesPortsByTheirNames() {
    FakeSysfsTree tree;
    QStringList present;
    makePresent(tree, present, ttyUsbNames(12));
    DetectCom probe(std::make_unique<SysfsDeviceLister>(tree.folders()));
    probe.scan();

    // Runs past both ends of the range: -1, 0 and 13 to 17 name no device and must not give a
    // value above zero.
    for (qint16 port = -1; port <= 17; ++port)
        QCOMPARE(EnumComPorts(probe, port) > 0, port >= 1 && port <= 12);
}

void tst_PortDetection::replugUnderAnotherNameKeepsTheNumber() {
    FakeSysfsTree tree;
    DetectCom probe(std::make_unique<SysfsDeviceLister>(tree.folders()));
    QStringList detected;
    // The by-id name is what both pluggings of the adapter have in common; its tty name changes
    // from ttyUSB0 to ttyUSB1.
    const QString adapter = QStringLiteral("usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0");
    tree.plugUsb(QStringLiteral("ttyUSB0"), adapter);
    DetectComPorts(probe, detected);
    tree.unplug(QStringLiteral("ttyUSB0"));
    DetectComPorts(probe, detected);
    QCOMPARE(detected, QStringList{});

    // A different adapter takes the tty name that became free. Numbering by tty name would give it
    // the first adapter's 1; it has to get 2.
    tree.plugUsb(QStringLiteral("ttyUSB0"), QStringLiteral("usb-Prolific_PL2303-if00-port0"));
    tree.plugUsb(QStringLiteral("ttyUSB1"), adapter);
    DetectComPorts(probe, detected);

    QCOMPARE(detected, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(probe.devicePath(1), tree.devPath(QStringLiteral("ttyUSB1")));
    QCOMPARE(probe.devicePath(2), tree.devPath(QStringLiteral("ttyUSB0")));
}

void tst_PortDetection::virtualPortIsDetected() {
    FakeSysfsTree tree;
    // With no by-id link given, the device is known by its tty path alone. It takes number 1,
    // which leaves 2 for the virtual port.
    tree.plugUsb(QStringLiteral("ttyUSB0"), {});
    const QString folder = tree.root() + QStringLiteral("/ports");
    QVERIFY(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/sim0");
    Pty pty;
    QVERIFY(::symlink(QFile::encodeName(pty.slavePath()).constData(),
                      QFile::encodeName(link).constData())
            == 0);
    // The lister is built from this copy, so the virtual folder must be set before that. The
    // lambda holds the path by value and needs nothing of this scope when it is called.
    DeviceFolders folders = tree.folders();
    folders.virtualPorts = [folder] { return VirtualPortFolderCheck(folder); };
    DetectCom probe(std::make_unique<SysfsDeviceLister>(folders));
    QStringList detected;

    DetectComPorts(probe, detected);

    QCOMPARE(detected, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The port is opened by the link, not by the pty slave it leads to.
    QCOMPARE(probe.devicePath(2), link);
    QCOMPARE(probe.description(2), link + QStringLiteral(": virtual port \"sim0\""));
}

QTEST_GUILESS_MAIN(tst_PortDetection)
#include "tst_portdetection.moc"
