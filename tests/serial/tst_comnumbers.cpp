/*
 * Checks a table that gives serial devices the port numbers 1 to 15 and keeps them across
 * unplugging. A test feeds update() one device list after another, each standing for what is
 * plugged in at that moment, and gets back the ports newly numbered in that run. device() then
 * tells who holds a number, even when gone, and isPresent() whether the holder was in the latest
 * list. What a run does depends on the runs before it, so their order is part of each case, and
 * every test starts with its own ComNumbers.
 */
#include "serial/ComNumbers.h"

#include <QtTest>

using Runs = QList<QList<SerialDevice>>;

namespace {

// The third field is false for the expected devices as well as the listed ones, so whole-device
// comparisons see no difference there. An empty `byId` stands for a device without a link.
SerialDevice at(const QString& path, const QString& byId = {}) { return {path, byId, false}; }

QList<SerialDevice> atPaths(const QStringList& paths) {
    QList<SerialDevice> devices;
    for (const QString& path : paths)
        devices.append(at(path));
    return devices;
}

// The paths of ports 1, 2, … up to the first number not given.
QStringList pathsByPort(const ComNumbers& numbers) {
    // Devices that have gone are included, because their numbers still name them. The walk ends at
    // the first number not given, so a gap would shorten the list and fail the comparison.
    QStringList paths;
    for (qint16 port = ComNumbers::firstPort; numbers.device(port); ++port)
        paths.append(numbers.device(port)->path);
    return paths;
}

// Keeps the whole device, where pathsByPort keeps the path, so that tests can see whether the
// by-id link was remembered too.
QList<SerialDevice> devicesByPort(const ComNumbers& numbers) {
    QList<SerialDevice> devices;
    for (qint16 port = ComNumbers::firstPort; numbers.device(port); ++port)
        devices.append(*numbers.device(port));
    return devices;
}

// Goes through the full range instead of stopping early, since a device that is gone leaves a gap
// among the present ones. The ports come out in ascending order, which expected lists have to
// match.
QList<qint16> presentPorts(const ComNumbers& numbers) {
    QList<qint16> ports;
    for (qint16 port = ComNumbers::firstPort; port <= ComNumbers::lastPort; ++port) {
        if (numbers.isPresent(port))
            ports.append(port);
    }
    return ports;
}

// Seen together by an empty table, these get port index + 1: /dev/ttyUSB3 is port 4. The rows of
// numbersRunOut_data count on this.
QStringList ttyUsbPaths(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/dev/ttyUSB%1").arg(i));
    return paths;
}

} // namespace

class tst_ComNumbers final : public QObject {
    Q_OBJECT
private slots:
    void devicesSeenTogetherAreNumberedInFixedOrder_data();
    void devicesSeenTogetherAreNumberedInFixedOrder();
    void laterDeviceGetsTheNextNumber();
    void vanishedDeviceKeepsItsNumber();
    void replugUnderAnotherNameKeepsTheNumber();
    void deviceWithoutByIdLinkIsKnownByPath();
    void byIdLinkMadeOrRemovedApartFromTheNode_data();
    void byIdLinkMadeOrRemovedApartFromTheNode();
    void sixteenthDeviceGetsNoNumberWhileAllArePresent();
    void numbersRunOut_data();
    void numbersRunOut();
};

void tst_ComNumbers::devicesSeenTogetherAreNumberedInFixedOrder_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("byPort");

    // Sorted as text, ttyS10 would come before ttyS2.
    QTest::newRow("ttyS by index, not by text")
        << QStringList{QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyS2"),
                       QStringLiteral("/dev/ttyS1")}
        << QStringList{QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2"),
                       QStringLiteral("/dev/ttyS10")};
    QTest::newRow("ttyUSB by index, not by text")
        << QStringList{QStringLiteral("/dev/ttyUSB10"), QStringLiteral("/dev/ttyUSB9")}
        << QStringList{QStringLiteral("/dev/ttyUSB9"), QStringLiteral("/dev/ttyUSB10")};
    // rfcomm0 would come first by name, so its last place shows that the kind of device outranks
    // the name.
    QTest::newRow("ttyS, then ttyUSB, then ttyACM, then the rest")
        << QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/rfcomm0"),
                       QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyS3"),
                       QStringLiteral("/dev/ttyUSB0")}
        << QStringList{QStringLiteral("/dev/ttyS3"), QStringLiteral("/dev/ttyUSB0"),
                       QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyACM0"),
                       QStringLiteral("/dev/rfcomm0")};
    QTest::newRow("the rest by name")
        << QStringList{QStringLiteral("/dev/ttyAMA1"), QStringLiteral("/dev/rfcomm0"),
                       QStringLiteral("/dev/ttyAMA0")}
        << QStringList{QStringLiteral("/dev/rfcomm0"), QStringLiteral("/dev/ttyAMA0"),
                       QStringLiteral("/dev/ttyAMA1")};
    // After "ttyS" comes a letter and not an index, so ttySAC0 belongs to the rest, and there it
    // sorts after rfcomm0.
    QTest::newRow("a name that only starts like ttyS")
        << QStringList{QStringLiteral("/dev/ttySAC0"), QStringLiteral("/dev/rfcomm0"),
                       QStringLiteral("/dev/ttyS1")}
        << QStringList{QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/rfcomm0"),
                       QStringLiteral("/dev/ttySAC0")};
    QTest::newRow("simulated ports after the hardware, by name")
        << QStringList{QStringLiteral("/run/user/1000/glcdterm/ports/sim1"),
                       QStringLiteral("/dev/ttyUSB0"),
                       QStringLiteral("/run/user/1000/glcdterm/ports/sim0")}
        << QStringList{QStringLiteral("/dev/ttyUSB0"),
                       QStringLiteral("/run/user/1000/glcdterm/ports/sim0"),
                       QStringLiteral("/run/user/1000/glcdterm/ports/sim1")};
}

void tst_ComNumbers::devicesSeenTogetherAreNumberedInFixedOrder() {
    QFETCH(QStringList, listed);
    QFETCH(QStringList, byPort);
    ComNumbers numbers;

    const auto numbered = numbers.update(atPaths(listed));

    QCOMPARE(pathsByPort(numbers), byPort);
    // The table was empty before, so each listed device must be reported as newly numbered.
    QCOMPARE(numbered.size(), byPort.size());
}

void tst_ComNumbers::laterDeviceGetsTheNextNumber() {
    ComNumbers numbers;
    QCOMPARE(numbers.update({at(QStringLiteral("/dev/ttyUSB0"))}), QList<qint16>{1});

    const auto numbered =
        numbers.update({at(QStringLiteral("/dev/ttyUSB0")), at(QStringLiteral("/dev/ttyS0"))});

    // ttyS goes before ttyUSB among devices first seen together, but a number already given stays.
    // ttyS0 takes 2, and ttyUSB0, which has its number, is not reported again.
    QCOMPARE(numbered, QList<qint16>{2});
    QCOMPARE(pathsByPort(numbers),
             (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")}));
}

void tst_ComNumbers::vanishedDeviceKeepsItsNumber() {
    const QString a = QStringLiteral("/dev/ttyS0");
    const QString b = QStringLiteral("/dev/ttyUSB0");
    const QString c = QStringLiteral("/dev/ttyUSB1");
    const QString d = QStringLiteral("/dev/ttyACM0");
    ComNumbers numbers;
    numbers.update(atPaths({a, b, c}));

    // Losing a device numbers nothing. Port 2 stops being present, yet device(2) still names the
    // one that went.
    QCOMPARE(numbers.update(atPaths({a, c})), QList<qint16>{});
    QVERIFY(numbers.isPresent(1));
    QVERIFY(!numbers.isPresent(2));
    QVERIFY(numbers.isPresent(3));
    QCOMPARE(numbers.device(2)->path, b);

    // The newcomer gets 4, the next number never given, although the holder of 2 is away. So when
    // b returns in the next run it finds its number waiting, and nothing new is reported.
    QCOMPARE(numbers.update(atPaths({a, c, d})), QList<qint16>{4});
    QCOMPARE(numbers.update(atPaths({a, b, c, d})), QList<qint16>{});
    QVERIFY(numbers.isPresent(2));
    QCOMPARE(pathsByPort(numbers), (QStringList{a, b, c, d}));
}

void tst_ComNumbers::replugUnderAnotherNameKeepsTheNumber() {
    const QString adapter = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A6008isP-if00-port0");
    const QString other = QStringLiteral("/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
    ComNumbers numbers;
    numbers.update({at(QStringLiteral("/dev/ttyUSB0"), adapter)});
    // An empty list is a run like any other: the adapter is now gone, but port 1 remains its own.
    numbers.update({});

    // The other adapter now holds the old name; the first comes back under a new one.
    const auto numbered = numbers.update(
        {at(QStringLiteral("/dev/ttyUSB0"), other), at(QStringLiteral("/dev/ttyUSB1"), adapter)});

    // The link decides before the path does. The other adapter is new despite the familiar
    // /dev/ttyUSB0 and gets 2, while the first keeps 1 and has its stored path changed to
    // /dev/ttyUSB1.
    QCOMPARE(numbered, QList<qint16>{2});
    QCOMPARE(numbers.device(1), at(QStringLiteral("/dev/ttyUSB1"), adapter));
    QCOMPARE(numbers.device(2), at(QStringLiteral("/dev/ttyUSB0"), other));
    QVERIFY(numbers.isPresent(1));
}

void tst_ComNumbers::deviceWithoutByIdLinkIsKnownByPath() {
    ComNumbers numbers;
    numbers.update(atPaths({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")}));
    numbers.update(atPaths({QStringLiteral("/dev/ttyS1")}));

    // With no link the path is the identity, so ttyS0 gets 1 back. It is listed second here, which
    // must make no difference.
    QCOMPARE(numbers.update(atPaths({QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS0")})),
             QList<qint16>{});
    QCOMPARE(pathsByPort(numbers),
             (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")}));
}

// `runs` holds the lists passed to update() in turn. `byPort` is what the numbers name at the end,
// gone devices included, and `present` the ports whose device was in the last list.
void tst_ComNumbers::byIdLinkMadeOrRemovedApartFromTheNode_data() {
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<QList<SerialDevice>>("byPort");
    QTest::addColumn<QList<qint16>>("present");

    const QString p0 = QStringLiteral("/dev/ttyUSB0");
    const QString p1 = QStringLiteral("/dev/ttyUSB1");
    const QString x = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A6008isP-if00-port0");
    const QString y = QStringLiteral("/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");

    // The second run adds the link to the device already known by its path, so it keeps port 1.
    // The last run finds it by that link at another path; had the link not been taken up, it would
    // be numbered 2.
    QTest::newRow("link made after the node, then a replug")
        << Runs{{at(p0)}, {at(p0, x)}, {}, {at(p1, x)}} << QList<SerialDevice>{at(p1, x)}
        << QList<qint16>{1};
    // The run without a link must not wipe the one already known. Otherwise the last run would not
    // recognise the adapter at its new path.
    QTest::newRow("link removed before the node, then a replug")
        << Runs{{at(p0, x)}, {at(p0)}, {}, {at(p1, x)}} << QList<SerialDevice>{at(p1, x)}
        << QList<qint16>{1};
    // The link is still taken up after two runs without it, so the path match is not limited to
    // the run right after the first.
    QTest::newRow("link not there yet for a second run")
        << Runs{{at(p0)}, {at(p0)}, {at(p0, x)}} << QList<SerialDevice>{at(p0, x)}
        << QList<qint16>{1};
    // The empty run breaks the tie between path and device: an unlinked device at the same path
    // may be another one, so it gets 2. Port 1 keeps its old entry and is not present.
    QTest::newRow("a new device on the path of one that went")
        << Runs{{at(p0, x)}, {}, {at(p0)}} << QList<SerialDevice>{at(p0, x), at(p0)}
        << QList<qint16>{2};
    // Both runs name a link and the links differ, so the shared path counts for nothing, even with
    // no empty run between them.
    QTest::newRow("another adapter on the path between two runs")
        << Runs{{at(p0, x)}, {at(p0, y)}} << QList<SerialDevice>{at(p0, x), at(p0, y)}
        << QList<qint16>{2};
}

void tst_ComNumbers::byIdLinkMadeOrRemovedApartFromTheNode() {
    QFETCH(Runs, runs);
    QFETCH(QList<SerialDevice>, byPort);
    QFETCH(QList<qint16>, present);
    ComNumbers numbers;

    for (const QList<SerialDevice>& run : runs)
        numbers.update(run);

    QCOMPARE(devicesByPort(numbers), byPort);
    QCOMPARE(presentPorts(numbers), present);
}

void tst_ComNumbers::sixteenthDeviceGetsNoNumberWhileAllArePresent() {
    const QStringList paths = ttyUsbPaths(16);
    ComNumbers numbers;

    QCOMPARE(numbers.update(atPaths(paths)).size(), 15);
    // The device left out is the last in the fixed order, /dev/ttyUSB15.
    QCOMPARE(pathsByPort(numbers), paths.first(15));
    // 0 and 16 lie just outside the range. Asking for them gives no device, which is also what
    // ends the walk in pathsByPort when all fifteen numbers are taken.
    QVERIFY(!numbers.device(16));
    QVERIFY(!numbers.isPresent(16));
    QVERIFY(!numbers.device(0));
    QVERIFY(!numbers.isPresent(0));
    // Listing the same sixteen again changes nothing: the fifteen keep their numbers and there is
    // still none to spare.
    QCOMPARE(numbers.update(atPaths(paths)), QList<qint16>{});
}

void tst_ComNumbers::numbersRunOut_data() {
    // Each run lists the devices present: the fifteen first seen, minus those
    // named gone, plus the newcomers named, in order.
    QTest::addColumn<QList<QStringList>>("gone");
    QTest::addColumn<QList<QStringList>>("newcomers");
    QTest::addColumn<QList<qint16>>("numberedLast");
    QTest::addColumn<QList<qint16>>("present");
    // Builds 1 to 15 in ascending order without the ports named, the same order in which
    // presentPorts gives them.
    const auto allBut = [](std::initializer_list<qint16> ports) {
        QList<qint16> rest;
        for (qint16 port = 1; port <= 15; ++port)
            if (std::ranges::find(ports, port) == ports.end())
                rest.append(port);
        return rest;
    };
    QTest::newRow("all present: the newcomer gets none")
        << QList<QStringList>{{}} << QList<QStringList>{{"/dev/new0"}} << QList<qint16>{}
        << allBut({});
    QTest::newRow("one gone: its number goes to the newcomer")
        << QList<QStringList>{{"/dev/ttyUSB3"}, {"/dev/ttyUSB3"}}
        << QList<QStringList>{{}, {"/dev/new0"}} << QList<qint16>{4} << allBut({});
    // ttyUSB6 goes a run earlier than ttyUSB2, so its port 7 is handed on before port 3. Picking
    // the lowest free number would give 3 instead.
    QTest::newRow("the one gone longest goes first")
        << QList<QStringList>{{"/dev/ttyUSB6"},
                              {"/dev/ttyUSB6", "/dev/ttyUSB2"},
                              {"/dev/ttyUSB6", "/dev/ttyUSB2"}}
        << QList<QStringList>{{}, {}, {"/dev/new0"}} << QList<qint16>{7} << allBut({3});
    // The result lists ports in the order they were handed out, 7 to new0 and 3 to new1, and not
    // sorted.
    QTest::newRow("two newcomers take the two gone, longest gone first")
        << QList<QStringList>{{"/dev/ttyUSB6"},
                              {"/dev/ttyUSB6", "/dev/ttyUSB2"},
                              {"/dev/ttyUSB6", "/dev/ttyUSB2"}}
        << QList<QStringList>{{}, {}, {"/dev/new0", "/dev/new1"}} << QList<qint16>{7, 3}
        << allBut({});
    // ttyUSB1 is back in the second run, so its earlier absence no longer counts. Port 5 of
    // ttyUSB4 goes to the newcomer, not port 2.
    QTest::newRow("a device back is not gone")
        << QList<QStringList>{{"/dev/ttyUSB1"}, {"/dev/ttyUSB4"}, {"/dev/ttyUSB4"}}
        << QList<QStringList>{{}, {}, {"/dev/new0"}} << QList<qint16>{5} << allBut({});
    // new0 takes port 1 in the second run, as ttyUSB0 has been away longer than ttyUSB9. When
    // ttyUSB0 returns it has no number left and is treated as a newcomer, taking port 10 from
    // ttyUSB9.
    QTest::newRow("a device whose number was taken gets the next one gone")
        << QList<QStringList>{{"/dev/ttyUSB0"}, {"/dev/ttyUSB0", "/dev/ttyUSB9"}, {"/dev/ttyUSB9"}}
        << QList<QStringList>{{}, {"/dev/new0"}, {"/dev/new0"}} << QList<qint16>{10} << allBut({});
}

void tst_ComNumbers::numbersRunOut() {
    QFETCH(QList<QStringList>, gone);
    QFETCH(QList<QStringList>, newcomers);
    QFETCH(QList<qint16>, numberedLast);
    QFETCH(QList<qint16>, present);
    const QStringList first = ttyUsbPaths(15);
    ComNumbers numbers;
    QCOMPARE(numbers.update(atPaths(first)).size(), 15);

    QList<qint16> numbered;
    QHash<QString, qint16> portOf;
    // `gone` and `newcomers` are read by the same index, so a row needs equally long lists. Each
    // run starts again from the full fifteen, so a device that stays away, or a newcomer that
    // stays, has to be named in each run.
    for (qsizetype run = 0; run < gone.size(); ++run) {
        QStringList paths = first;
        for (const QString& path : gone[run])
            paths.removeOne(path);
        paths += newcomers[run];
        // Overwritten in each run, so the comparison after the loop is with the last run alone.
        // `portOf` gathers over the runs and keeps the latest port given to a path.
        numbered = numbers.update(atPaths(paths));
        for (const qint16 port : numbered)
            portOf.insert(numbers.device(port)->path, port);
    }

    QCOMPARE(numbered, numberedLast);
    QCOMPARE(presentPorts(numbers), present);
    // A newcomer's entry shows the newcomer, and no present device lost its number.
    for (auto it = portOf.cbegin(); it != portOf.cend(); ++it)
        QCOMPARE(numbers.device(it.value())->path, it.key());
    // Numbers 1 to 15 were all given before the loop, so device() has an entry for each. A present
    // device that was not renumbered must still sit at its first port, where first[port - 1] is
    // its path.
    for (qint16 port = 1; port <= 15; ++port) {
        const QString path = numbers.device(port)->path;
        if (numbers.isPresent(port) && !portOf.contains(path))
            QCOMPARE(path, first[port - 1]);
    }
}

// Nothing here draws, so a main with a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_ComNumbers)
#include "tst_comnumbers.moc"
