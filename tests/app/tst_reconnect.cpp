/*
 * Drives a real terminal window over a pseudo-terminal pair and checks what happens when the
 * device vanishes and something appears in its place. The tests own both halves of a device: a
 * symbolic link that serves as its node, and the list a fake lister hands to the window.
 * Unplugging closes the pty's master and empties the list; plugging in makes a new pty, points the
 * same link at it and lists it again. Results are read from the console's marker rows, the log
 * file, the message box and the bytes that reach the pty. Where nothing should happen, a test lets
 * the event loop run for a fixed time and then looks, so a wrong reconnection has a chance to
 * show.
 */
#include "support/BmpFixture.h"
#include "support/FakeDeviceLister.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/PtyStranger.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "app/UserSettings.h"
#include "serial/SysfsDeviceLister.h"
#include "terminal/widgets/ConsoleView.h"

#include <QMenu>
#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// What the user does while the window waits for the device.
enum class Choice { None, Connect, OtherPort, Exit };

// Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped. Of "a\nb" only "a" is
// returned, so a line still being written is not taken for a whole one. An empty file splits into
// one empty piece and gives an empty list.
QList<QByteArray> fileLines(const QString& path) {
    QList<QByteArray> lines = readFile(path).split('\n');
    lines.removeLast();
    return lines;
}

// The console's marker rows, the program's own, as they show.
QList<QByteArray> markerRows(const ConsoleView& console) {
    QList<QByteArray> rows;
    // The end, last(), is exclusive, and the count starts at first() rather than at zero.
    for (qint64 n = console.lines().first(); n < console.lines().last(); ++n) {
        if (console.model().isMarker(n))
            rows.append(console.lines().content(n).toByteArray());
    }
    return rows;
}

// The events the marker rows tell, without their times.
QStringList markedEvents(const ConsoleView& console) {
    QStringList events;
    // Cuts at the first space, which works because the bracketed time holds none: "[12:34:56.789]
    // COM1 (x) connected" becomes "COM1 (x) connected".
    for (const QByteArray& row : markerRows(console))
        events << QString::fromLatin1(row).section(u' ', 1);
    return events;
}

} // namespace

// Lets Choice be a column of test data. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Choice)

// Reconnect Automatically: a device unplugged and plugged in again, a pty that
// goes and another under the same name, with the option on and off.
class tst_Reconnect final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    QString m_node; // the device node, a link to the pty of the moment
    // Not owned: it points into the lister that init() moves into the first window. Once a test
    // replaces m_driver the pointer dangles, so plugIn() and unplug() may be used only with the
    // window init() made.
    FakeDeviceLister* m_machine = nullptr;
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    [[nodiscard]] QString file(const QString& name) const { return m_runtime->filePath(name); }

    // Needs m_node and m_machine set. The old link is removed first because QFile::link does not
    // overwrite an existing name; on the first call there is none, so the result of the removal is
    // ignored. The list is replaced, not added to, so a test with further devices must append them
    // again afterwards.
    void plugIn() {
        m_device = std::make_unique<Pty>();
        QFile::remove(m_node);
        QVERIFY(QFile::link(m_device->slavePath(), m_node));
        m_machine->devices = {SerialDevice{m_node, {}, false}};
    }
    // The link stays behind, leading to a pty whose master is closed, until plugIn() replaces it.
    void unplug() {
        m_device->closeMaster();
        m_machine->devices.clear();
    }
    QAction* option() { return m_driver->action(u"ReconnectAutomatically"); }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
        userSettings().clear();
        m_node = file(QStringLiteral("ttyUSB0"));
        auto machine = std::make_unique<FakeDeviceLister>();
        // The pointer is taken before the lister is moved into the window, and plugIn() runs
        // before the window exists, so the window starts with the device already present.
        m_machine = machine.get();
        plugIn();
        m_driver = std::make_unique<WindowDriver>(std::move(machine));
    }
    void cleanup() {
        // The window goes first, while the pty it may have open still exists; the folder holding
        // the link and the log goes after both.
        m_driver.reset();
        m_device.reset();
        m_runtime.reset();
        userSettings().clear();
    }

    void optionIsOffAndRemembered() {
        QVERIFY(option()->isCheckable());
        QVERIFY(!option()->isChecked());
        // Below the ports, apart from them.
        const QList<QAction*> entries =
            m_driver->window().findChild<QMenu*>(QStringLiteral("Port"))->actions();
        // Guards the indexing from the end below, which reaches back three entries.
        QVERIFY(entries.size() >= 3);
        QCOMPARE(entries.last(), option());
        QVERIFY(entries[entries.size() - 2]->isSeparator());
        QCOMPARE(entries[entries.size() - 3]->objectName(), QStringLiteral("COM15"));

        option()->trigger();
        m_driver.reset();
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        QVERIFY(option()->isChecked());
        option()->trigger();
        // The new window is built before the assignment destroys the old one, so the unchecked
        // state must already be stored when the option is triggered, not when the window closes.
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        QVERIFY(!option()->isChecked());
    }

    // The device comes back: connected again with no message, told in the
    // console and the log, and what the user types reaches it.
    void deviceReturns() {
        option()->trigger();
        const QString log = file(QStringLiteral("console.log"));
        // The log is started before connecting, so that its first line is the connection's marker.
        m_driver->startLog(log);
        QVERIFY(m_driver->connectToOnlyPort());
        m_device->write("before\r\n");
        QTRY_VERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("before")));

        unplug();
        QTRY_VERIFY(!m_driver->connected());
        verifyDisconnected(*m_driver);
        const QString link = QStringLiteral("COM1 (%1)").arg(m_node);
        // The first row tells the connection, the second the loss.
        QTRY_COMPARE(markerRows(m_driver->console()).size(), 2);
        const QRegularExpression lost(
            QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] %1 was lost; waiting "
                           "for it to come back$")
                .arg(QRegularExpression::escape(link)));
        QVERIFY2(lost.match(QString::fromLatin1(markerRows(m_driver->console())[1])).hasMatch(),
                 markerRows(m_driver->console())[1].constData());
        // The device is still absent here: waiting for it must neither raise a message nor count
        // as connected.
        runFor(300ms);
        QVERIFY(!m_driver->message());
        QVERIFY(!m_driver->connected());

        plugIn();
        QTRY_VERIFY(m_driver->connected());
        QVERIFY(!m_driver->message());
        QCOMPARE(markedEvents(m_driver->console()),
                 (QStringList{link + QStringLiteral(" connected"),
                              link + QStringLiteral(" was lost; waiting for it to come back"),
                              link + QStringLiteral(" is back; connected again")}));
        // Marker rows stand in the console by now, yet they are not among the lines received from
        // the device.
        QCOMPARE(receivedLines(m_driver->console()), QList<QByteArray>{"before"});
        m_driver->typeLine(QStringLiteral("after"));
        QTRY_COMPARE(m_device->received(), QByteArray("after\r"));
        m_device->write("answer\r\n");
        QTRY_VERIFY(receivedLines(m_driver->console()).endsWith(QByteArray("answer")));

        // The log holds the device's lines and the link's events, each marker
        // in the form no line of the device has here.
        QStringList logged;
        // The file is read afresh until it holds five lines: three markers and the device's
        // "before" and "answer". The list is cleared on each try so that lines do not add up. The
        // typed "after" is not among them.
        QVERIFY(runUntil(
            [&] {
                logged.clear();
                for (const QByteArray& line : fileLines(log))
                    logged << QString::fromLatin1(line);
                return logged.size() == 5;
            },
            5s));
        const QString node = m_node;
        // The path and the text are escaped because brackets, dots and the like would otherwise
        // act as pattern characters. A failed check leaves only this lambda; the test is marked as
        // failed but runs on.
        const auto marker = [&](int i, const QString& what) {
            const QRegularExpression form(
                QStringLiteral("^\\[glcdterm \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "
                               "COM1 \\(%1\\) %2$")
                    .arg(QRegularExpression::escape(node), QRegularExpression::escape(what)));
            QVERIFY2(form.match(logged[i]).hasMatch(), qPrintable(logged[i]));
        };
        marker(0, QStringLiteral("connected"));
        QCOMPARE(logged[1], QStringLiteral("before"));
        marker(2, QStringLiteral("was lost; waiting for it to come back"));
        marker(3, QStringLiteral("is back; connected again"));
        QCOMPARE(logged[4], QStringLiteral("answer"));
    }

    // Off, the loss is told as it always was, and the device's return changes nothing.
    void offTheLossIsReported() {
        QVERIFY(m_driver->connectToOnlyPort());
        unplug();
        QTRY_VERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("COM1 (%1) was disconnected. Plug it back in and choose Connect.")
                     .arg(m_node));
        m_driver->message()->button(QMessageBox::Ok)->click();
        plugIn();
        runFor(500ms);
        QVERIFY(!m_driver->connected());
        const QString link = QStringLiteral("COM1 (%1)").arg(m_node);
        QCOMPARE(
            markedEvents(m_driver->console()),
            (QStringList{link + QStringLiteral(" connected"), link + QStringLiteral(" was lost")}));
        // The same device connects at once when asked, so it was only the option being off that
        // kept the window from it.
        m_driver->clickConnect();
        QVERIFY(m_driver->connected());
    }

    // A virtual port whose program ended: its link, left behind, leads to the
    // pty the kernel gave to another program, which gets nothing; a new link
    // under the name, to a new pty, is the device back, as a simulator started
    // again makes it.
    void virtualPortComesBack_data() {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("its pty went to another program") << false;
        QTest::newRow("started again under its name") << true;
    }
    void virtualPortComesBack() {
        QFETCH(bool, restarted);
        const QString folder = file(QStringLiteral("ports"));
        QVERIFY(QDir().mkpath(folder));
        const QString link = folder + QStringLiteral("/sim");
        auto device = std::make_unique<Pty>();
        QVERIFY(QFile::link(device->slavePath(), link));
        DeviceFolders folders;
        // Neither of these two folders is created, so the virtual port folder is the only source
        // of ports.
        folders.sysfs = file(QStringLiteral("no-sysfs"));
        folders.byId = file(QStringLiteral("no-by-id"));
        folders.virtualPorts = [folder] { return VirtualPortFolderCheck(folder); };
        m_driver.reset();
        m_driver = std::make_unique<WindowDriver>(std::make_unique<SysfsDeviceLister>(folders));
        option()->trigger();
        m_driver->detect();
        const int port = m_driver->entryFor(link);
        // Zero means that no entry stands for the link.
        QVERIFY(port != 0);
        m_driver->choose(port);
        m_driver->clickConnect();
        QVERIFY(m_driver->connected());

        // Kept because the Pty is destroyed before its path is needed for the program that takes
        // it over.
        const QString slavePath = device->slavePath();
        device->closeMaster();
        QTRY_VERIFY(!m_driver->connected());
        // Connected, then lost: a third row would be its return.
        QTRY_COMPARE(markerRows(m_driver->console()).size(), 2);
        device.reset();
        if (restarted) {
            device = std::make_unique<Pty>();
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(device->slavePath(), link));
            QTRY_VERIFY(m_driver->connected());
            m_driver->typeLine(QStringLiteral("after"));
            QTRY_COMPARE(device->received(), QByteArray("after\r"));
            return;
        }
        // Gets a pty with the very number the old one had, so the link left behind leads to it. If
        // another process took that number first, the case cannot be set up and is skipped, not
        // failed.
        const auto stranger = ptyTakingOver(slavePath, link);
        if (!stranger)
            QSKIP("another process holds the pty's number");
        runFor(500ms);
        QVERIFY(!m_driver->port().PortOpen());
        QCOMPARE(markerRows(m_driver->console()).size(), 2);
        QCOMPARE(stranger->receivedNow(), QByteArray());
        // Detect shows it gone, as any device that is gone.
        m_driver->detect();
        QVERIFY(m_driver->action(QStringLiteral("COM%1").arg(port))
                    ->toolTip()
                    .endsWith(QStringLiteral(": not present")));
    }

    // With every number taken, a new device takes the number of the one gone:
    // the port is present again, but not with the device waited for.
    void anotherDeviceInTheNumberIsNotConnected() {
        option()->trigger();
        QList<SerialDevice> others;
        // Fourteen devices and the one from init() make fifteen, which fills COM1 to COM15.
        for (int i = 0; i < 14; ++i)
            others.append(SerialDevice{QStringLiteral("/dev/ttyACM%1").arg(i), {}, false});
        m_machine->devices += others;
        QVERIFY(m_driver->connectToOnlyPort());
        // Fifteen devices are listed, so this makes sure that the port connected is the one about
        // to vanish.
        QCOMPARE(m_driver->port().devicePath(), m_node);
        m_device->closeMaster();
        Pty newcomer;
        const QString newcomerNode = file(QStringLiteral("ttyUSB1"));
        QVERIFY(QFile::link(newcomer.slavePath(), newcomerNode));
        // The old device leaves the list and the newcomer enters it in one step, before the event
        // loop runs again in the wait below.
        m_machine->devices = others;
        m_machine->devices.append(SerialDevice{newcomerNode, {}, false});
        QTRY_COMPARE(markerRows(m_driver->console()).size(), 2);
        runFor(500ms);
        QVERIFY(!m_driver->port().PortOpen());
        QCOMPARE(markerRows(m_driver->console()).size(), 2);
        QCOMPARE(newcomer.receivedNow(), QByteArray());
        m_driver->detect();
        // The newcomer did get number 1, so the port was present during the wait and only the
        // different node kept it from being connected.
        QCOMPARE(m_driver->entryFor(newcomerNode), 1);
    }

    void choiceStopsTheWait_data() {
        QTest::addColumn<Choice>("choice");
        QTest::newRow("Connect") << Choice::Connect;
        QTest::newRow("another port") << Choice::OtherPort;
        QTest::newRow("Exit") << Choice::Exit;
    }
    void choiceStopsTheWait() {
        QFETCH(Choice, choice);
        option()->trigger();
        Pty other;
        const QString otherNode = file(QStringLiteral("ttyUSB1"));
        QVERIFY(QFile::link(other.slavePath(), otherNode));
        m_machine->devices.append(SerialDevice{otherNode, {}, false});
        QVERIFY(m_driver->connectToOnlyPort());
        unplug();
        // unplug() empties the whole list, so the second device is put back; it holds number 2,
        // which the "another port" case chooses.
        m_machine->devices = {SerialDevice{otherNode, {}, false}};
        QTRY_VERIFY(
            markedEvents(m_driver->console()).last().endsWith(u"waiting for it to come back"));

        switch (choice) {
        case Choice::Connect:
            // The device is absent, so connecting fails with a message, which has to be closed
            // before the test goes on.
            m_driver->clickConnect();
            QTRY_VERIFY(m_driver->message());
            m_driver->message()->button(QMessageBox::Ok)->click();
            break;
        case Choice::OtherPort:
            m_driver->choose(2);
            break;
        case Choice::Exit:
            m_driver->window().close();
            break;
        case Choice::None:
            break;
        }
        // Under the same name and with the option on, this return would reconnect if the wait were
        // still running, as deviceReturns() shows.
        plugIn();
        m_machine->devices.append(SerialDevice{otherNode, {}, false});
        runFor(500ms);
        QVERIFY(!m_driver->port().PortOpen());
        // The closed port alone would not rule out a reconnection that was lost again; the marker
        // rows would still tell of it.
        QVERIFY(std::ranges::none_of(markedEvents(m_driver->console()), [](const QString& event) {
            return event.endsWith(u"is back; connected again");
        }));
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_MAIN(tst_Reconnect)
#include "tst_reconnect.moc"
