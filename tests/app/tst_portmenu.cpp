/*
 * Drives a terminal window's port entries through a fake device lister, so a test decides which
 * devices exist and can change them between two detections. Most tests fill the lister, run
 * detection directly, through the window's timer or by opening the menu, then compare the entries'
 * visibility, check marks and tool tips. Entries are numbered from 1 to 15 and keep their number
 * once shown, even when their device goes. The last tests put real pseudo-terminals behind the
 * entries to see the open link move or close. Each test gets a fresh window and lister, so no
 * numbering carries over.
 */
#include "support/FakeDeviceLister.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QAccessible>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the process writes to stderr while it lives.
class StderrCapture final {
public:
    // The redirection works on the descriptor, so it catches whatever is written to stderr,
    // through stdio or not. The duplicate keeps the real stderr reachable for the destructor.
    StderrCapture()
        : m_saved(::dup(STDERR_FILENO)) {
        QVERIFY(m_file.open());
        // Text buffered before the capture must go to the real stderr; left in the buffer, it
        // would be counted as captured.
        std::fflush(stderr);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() {
        // Flushed while the descriptor still points at the file, so that late output does not
        // spill onto the restored stderr. The file itself goes only after this body, when the
        // members are destroyed.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Returns everything since the capture began, not just what is new since the last call.
    [[nodiscard]] QByteArray written() {
        std::fflush(stderr);
        // Opened anew by name: stderr shares its file offset with m_file's handle, so reading
        // through that handle would move the place where the next write lands.
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// The Port menu: which entries detection shows, and what choosing one does.
class tst_PortMenu final : public QObject {
    Q_OBJECT
    FakeDeviceLister* m_devices = nullptr;
    std::unique_ptr<WindowDriver> m_driver;

    QAction* entry(int port) { return m_driver->action(QStringLiteral("COM%1").arg(port)); }
    QTimer* timer() {
        return m_driver->window().findChild<QTimer*>(QStringLiteral("TimerCheckCom"));
    }
    // Starts at 0 so that a visible COM0 would show up in the result and fail the comparison; a
    // number without an action is passed over.
    QList<int> visibleEntries() {
        QList<int> visible;
        for (int i = 0; i <= 15; ++i)
            if (entry(i) && entry(i)->isVisible())
                visible << i;
        return visible;
    }
    QList<int> checkedEntries() {
        QList<int> checked;
        for (int i = 1; i <= 15; ++i)
            if (entry(i)->isChecked())
                checked << i;
        return checked;
    }
    // Names count from 0 and entries from 1, so in a first detection ttyUSB0 gets entry 1 and
    // ttyUSB3 entry 4.
    static QList<SerialDevice> ttyUsb(int count) {
        QList<SerialDevice> devices;
        for (int i = 0; i < count; ++i)
            devices << SerialDevice{QStringLiteral("/dev/ttyUSB%1").arg(i), {}, false};
        return devices;
    }

private slots:
    void init() {
        auto devices = std::make_unique<FakeDeviceLister>();
        // The window takes the lister over, so this plain pointer is good only as long as m_driver
        // lives; init sets both anew for every test.
        m_devices = devices.get();
        m_driver = std::make_unique<WindowDriver>(std::move(devices));
    }
    void cleanup() { m_driver.reset(); }

    void detectionShowsPresentPorts_data() {
        QTest::addColumn<int>("seen");
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("visible");
        QList<int> all;
        for (int i = 1; i <= 15; ++i)
            all << i;
        QTest::newRow("no port") << 0 << QList<int>{} << QList<int>{} << QList<int>{};
        // Three devices take entries 1 to 3. Removing index 1, ttyUSB1, leaves 1 and 3 present,
        // while entry 2 stays visible.
        QTest::newRow("ports 1 and 3")
            << 3 << QList<int>{1} << QList<int>{1, 3} << QList<int>{1, 2, 3};
        QTest::newRow("sixteen devices, fifteen entries") << 16 << QList<int>{} << all << all;
    }
    void detectionShowsPresentPorts() {
        QFETCH(int, seen);
        QFETCH(QList<int>, removed);
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, visible);
        m_devices->devices = ttyUsb(seen);
        m_driver->detect();
        // Each removal shifts the devices behind it, so several indices in a row would have to
        // allow for that.
        for (int index : removed)
            m_devices->devices.removeAt(index);
        m_driver->detect();
        QCOMPARE(m_driver->presentEntries(), present);
        QCOMPARE(visibleEntries(), visible);
    }

    void onlyPortsFoundBecomeVisible() {
        m_devices->devices = {SerialDevice{QStringLiteral("/dev/ttyS0"), {}, false},
                              SerialDevice{QStringLiteral("/dev/ttyS2"), {}, false}};
        // No detection is asked for here: the wait lets the window's timer find the ports. ttyS2
        // gets entry 2, as numbers follow the order of the devices and not the digits in their
        // names.
        QTRY_COMPARE(visibleEntries(), QList<int>({1, 2}));
        QVERIFY(entry(1)->toolTip().contains(u"/dev/ttyS0"));
        QVERIFY(entry(2)->toolTip().contains(u"/dev/ttyS2"));
        QCOMPARE(entry(2)->text(), "COM2");
    }

    void removedPortStaysVisibleAndChecked() {
        m_devices->devices = ttyUsb(3);
        m_driver->detect();
        entry(3)->trigger();
        // Drops ttyUSB2, the device behind the chosen entry 3.
        m_devices->devices = ttyUsb(2);
        m_driver->detect();
        QCOMPARE(m_driver->presentEntries(), QList<int>({1, 2}));
        QVERIFY(entry(3)->isVisible());
        QCOMPARE(checkedEntries(), QList<int>{3});
    }

    // What a screen reader hears of an entry besides its caption.
    static QString description(QAction* entry) {
        // Qt Test runs only slots without arguments, so this helper among the slots is not taken
        // for a test.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry);
        return accessible ? accessible->text(QAccessible::Description) : QString();
    }

    void entriesSayWhichDeviceTheyOpen() {
        m_devices->devices = ttyUsb(15);
        m_driver->detect();
        QCOMPARE(entry(4)->toolTip(), "/dev/ttyUSB3: test device at /dev/ttyUSB3");
        QCOMPARE(description(entry(4)), entry(4)->toolTip());
        QCOMPARE(QAccessible::queryAccessibleInterface(entry(4))->text(QAccessible::Name), "COM4");

        // Gone, the entry stays and says so.
        m_devices->devices.removeAt(3);
        m_driver->detect();
        QVERIFY(entry(4)->isVisible());
        QCOMPARE(entry(4)->toolTip(), "/dev/ttyUSB3: not present");
        QCOMPARE(description(entry(4)), entry(4)->toolTip());

        // Every other number taken, a newcomer takes its number, and the entry shows it.
        m_devices->devices.append(SerialDevice{QStringLiteral("/dev/ttyACM0"), {}, false});
        m_driver->detect();
        QCOMPARE(m_driver->presentEntries().size(), 15);
        QCOMPARE(entry(4)->toolTip(), "/dev/ttyACM0: test device at /dev/ttyACM0");
        QCOMPARE(description(entry(4)), entry(4)->toolTip());
        entry(4)->trigger();
        QCOMPARE(m_driver->port().CommPort(), 4);
    }

    // A ports folder passed over is said once on stderr, and by Detect for as
    // long as it holds, to the eye and to a screen reader.
    void detectTellsOfAPassedOverFolder() {
        const QString why = QStringLiteral("The ports folder /run/user/0/glcdterm/ports is passed "
                                           "over: it is open to other users.");
        QAction* detect = m_driver->action(u"Detect");
        StderrCapture stderrOutput;
        m_devices->passedOverReason = why;
        for (int run = 0; run < 3; ++run)
            m_driver->detect();
        // No port has been chosen, so the timer goes on detecting by itself, and its runs must not
        // repeat the message either.
        QTRY_COMPARE(timer()->isActive(), true);
        QTest::qWait(250); // a few runs of the timer too
        QCOMPARE(detect->toolTip(), why);
        QCOMPARE(description(detect), why);
        QCOMPARE(stderrOutput.written(), ("glcdterm: " + why + '\n').toUtf8());

        m_devices->passedOverReason.clear();
        m_driver->detect();
        QCOMPARE(description(detect), QString());
        QCOMPARE(detect->toolTip(), QStringLiteral("Detect")); // Qt's stand-in for none
        // The reason has to lapse for one detection before it is reported again; the capture then
        // holds the line twice, once for each time it began.
        m_devices->passedOverReason = why;
        m_driver->detect();
        QCOMPARE(stderrOutput.written(),
                 ("glcdterm: " + why + "\nglcdterm: " + why + '\n').toUtf8());
    }

    void openingTheMenuTellsOfAGoneDeviceAfterTheChoice() {
        m_devices->devices = ttyUsb(2);
        m_driver->detect();
        entry(2)->trigger();
        m_devices->devices = {SerialDevice{QStringLiteral("/dev/ttyUSB0"), {}, false},
                              SerialDevice{QStringLiteral("/dev/ttyACM0"), {}, false}};
        auto* menu = m_driver->window().findChild<QMenu*>(QStringLiteral("Port"));
        // Opening the menu is itself what refreshes the entries; detect is not called after the
        // devices changed.
        menu->popup(QPoint(0, 0));
        QCOMPARE(entry(2)->toolTip(), "/dev/ttyUSB1: not present");
        QCOMPARE(description(entry(2)), entry(2)->toolTip());
        // Only Detect shows new entries once a port is chosen.
        QCOMPARE(visibleEntries(), (QList<int>{1, 2}));
        QCOMPARE(m_driver->presentEntries(), QList<int>{1});
        menu->hide();
    }

    void timerFindsNewPortsUntilOneIsChosen() {
        QVERIFY(timer()->isActive());
        m_devices->devices = ttyUsb(1);
        QTRY_VERIFY(entry(1)->isVisible());
        entry(1)->trigger();
        QVERIFY(!timer()->isActive());
        m_devices->devices = ttyUsb(2);
        // That nothing appears can only be shown by waiting a fixed time, long enough for a few
        // timer runs had the timer still been going.
        QTest::qWait(250);
        QVERIFY(!entry(2)->isVisible());
        m_driver->detect();
        QVERIFY(entry(2)->isVisible());
    }

    void choosingMovesTheCheckMarkAndThePort() {
        m_devices->devices = ttyUsb(5);
        m_driver->detect();
        entry(3)->trigger();
        QCOMPARE(checkedEntries(), QList<int>{3});
        QCOMPARE(m_driver->port().CommPort(), 3);
        entry(5)->trigger();
        QCOMPARE(checkedEntries(), QList<int>{5});
        QCOMPARE(m_driver->port().CommPort(), 5);
        // Choosing the checked entry again must leave it checked, where a plain checkable action
        // would toggle off.
        entry(5)->trigger();
        QCOMPARE(checkedEntries(), QList<int>{5});
    }

    void choosingWhileConnectedMovesTheLink() {
        Pty first;
        Pty second;
        m_devices->devices = {SerialDevice{first.slavePath(), {}, false},
                              SerialDevice{second.slavePath(), {}, false}};
        m_driver->detect();
        // Devices seen in one run are numbered by name, not in the order listed.
        QVERIFY(m_driver->entryFor(first.slavePath()) && m_driver->entryFor(second.slavePath()));
        // The system picks the pseudo-terminals' names, so the entry numbers are looked up by path
        // instead of being assumed to be 1 and 2.
        m_driver->choose(m_driver->entryFor(first.slavePath()));
        m_driver->clickConnect();
        QCOMPARE(m_driver->port().devicePath(), first.slavePath());
        m_driver->choose(m_driver->entryFor(second.slavePath()));
        QVERIFY(m_driver->port().PortOpen());
        QCOMPARE(m_driver->port().devicePath(), second.slavePath());
        QCOMPARE(m_driver->action(u"Connect")->text(), "Disconnect");
    }

    void choosingAVanishedPortWhileConnectedDisconnects() {
        Pty first;
        // The lister reports the second path as present, so it gets an entry, but opening it
        // fails. The old link is closed all the same, and the message names the entry by its
        // caption.
        m_devices->devices = {SerialDevice{first.slavePath(), {}, false},
                              SerialDevice{QStringLiteral("/dev/glcdterm-gone"), {}, false}};
        m_driver->detect();
        m_driver->choose(m_driver->entryFor(first.slavePath()));
        m_driver->clickConnect();
        QAction* gone = entry(m_driver->entryFor(QStringLiteral("/dev/glcdterm-gone")));
        gone->trigger();
        QVERIFY(!m_driver->port().PortOpen());
        QCOMPARE(m_driver->action(u"Connect")->text(), "Connect");
        auto* message = m_driver->window().findChild<QMessageBox*>(QStringLiteral("Message"));
        QVERIFY(message && message->text().contains(gone->text()));
    }
};

QTEST_MAIN(tst_PortMenu)
#include "tst_portmenu.moc"
