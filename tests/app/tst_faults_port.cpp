#include "support/BmpFixture.h"
#include "support/DisplayCheck.h"
#include "support/FakeDeviceLister.h"
#include "support/OpenDescriptors.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/SimulatedDevice.h"
#include "support/WindowDriver.h"

#include "serial/SysfsDeviceLister.h"
#include "serial/VirtualPortFolder.h"
#include "terminal/widgets/ConsoleView.h"

#include <QProgressBar>
#include <QtTest>

#include <csignal>

namespace {

// Late: nine tenths into an upload to a device at the line's pace, where a window
// that filled the pty had long handed the whole picture over.
enum class Activity { Idle, Flood, Upload, Late };

// What a flood from the simulator is made of: 1 to 80 printable characters.
bool isFloodLine(QByteArrayView line) {
    return !line.isEmpty() && line.size() <= 80
           && std::ranges::all_of(line, [](char c) { return c >= ' ' && c <= '~'; });
}

} // namespace

Q_DECLARE_METATYPE(Activity)

// The device goes away and comes back, and the port cannot be opened: the
// window stays usable, holds nothing open, and finds the device again under
// its number.
class tst_FaultsPort final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;

    [[nodiscard]] QString file(const QString& name) const { return m_runtime->filePath(name); }

    // The message names the port and says why; OK puts it away.
    static void verifyMessage(WindowDriver& driver, int port, QStringView reason) {
        QTRY_VERIFY(driver.message());
        const QString text = driver.message()->text();
        QVERIFY2(text.contains(QStringLiteral("COM%1").arg(port)) && text.contains(reason),
                 qPrintable(text));
        driver.message()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!driver.message());
    }

    // However the device went, the same words; the detail says in words what
    // was seen, whatever error the system had left from an earlier call.
    static void verifyLossMessage(WindowDriver& driver, int port, const QString& path) {
        QTRY_VERIFY(driver.message());
        QCOMPARE(driver.message()->text(),
                 QStringLiteral("COM%1 (%2) was disconnected. Plug it back in and choose Connect.")
                     .arg(port)
                     .arg(path));
        QCOMPARE(driver.message()->detailedText(),
                 QStringLiteral("the device hung up: it was unplugged, or the program at the "
                                "other end of its pseudo-terminal closed it"));
        QCOMPARE(driver.message()->windowModality(), Qt::WindowModal);
        driver.message()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!driver.message());
    }

    static void verifyAnswers(WindowDriver& driver, const QString& line) {
        driver.typeLine(line);
        const QByteArray reply = "? " + line.toLatin1();
        QTRY_VERIFY(!receivedLines(driver.console()).isEmpty()
                    && receivedLines(driver.console()).last() == reply);
    }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
    }
    void cleanup() { m_runtime.reset(); }

    void deviceVanishesAndComesBack_data() {
        QTest::addColumn<Activity>("activity");
        QTest::addColumn<int>("signal");
        QTest::newRow("idle, unplugged") << Activity::Idle << SIGTERM;
        QTest::newRow("idle, crashed") << Activity::Idle << SIGKILL;
        QTest::newRow("flooding, unplugged") << Activity::Flood << SIGTERM;
        QTest::newRow("flooding, crashed") << Activity::Flood << SIGKILL;
        QTest::newRow("mid-upload, unplugged") << Activity::Upload << SIGTERM;
        QTest::newRow("mid-upload, crashed") << Activity::Upload << SIGKILL;
        QTest::newRow("late in a paced upload, unplugged") << Activity::Late << SIGTERM;
        QTest::newRow("late in a paced upload, crashed") << Activity::Late << SIGKILL;
    }
    void deviceVanishesAndComesBack() {
        QFETCH(Activity, activity);
        QFETCH(int, signal);
        const QString png = file(QStringLiteral("display.png"));
        const QImage picture = testPicture();
        writeFile(file(QStringLiteral("picture.bmp")), bmpFile(picture));
        SimulatedDevice sim(QStringLiteral("vanishing"), png);
        QStringList options;
        if (activity == Activity::Flood)
            options << QStringLiteral("--flood");
        if (activity == Activity::Late)
            options << QStringLiteral("--line-rate");
        QVERIFY(sim.start(options));
        WindowDriver driver(std::make_unique<SysfsDeviceLister>());
        QVERIFY(driver.connectTo(sim.linkPath()));
        const int port = driver.entryFor(sim.linkPath());
        QCOMPARE(openDescriptors(sim.slavePath()), 1);

        auto* progress = qobject_cast<QProgressBar*>(driver.widget(u"UploadProgress"));
        QMetaObject::Connection vanishMidway;
        switch (activity) {
        case Activity::Idle:
            verifyAnswers(driver, QStringLiteral("before"));
            break;
        case Activity::Flood:
            QTRY_VERIFY(lineCount(driver.console()) > 200);
            break;
        case Activity::Upload:
        case Activity::Late:
            driver.loadPicture(file(QStringLiteral("picture.bmp")));
            // Gone in the middle of it, while the window goes on handing out commands,
            // or near its end.
            vanishMidway = connect(progress, &QProgressBar::valueChanged, this, [&](int done) {
                const int late = progress->maximum() - progress->maximum() / 10;
                if (done >= (activity == Activity::Upload ? 500 : late)) {
                    sim.signal(signal);
                    disconnect(vanishMidway);
                }
            });
            driver.click(u"SendImg");
            QTRY_VERIFY(!vanishMidway);
            break;
        }
        const QString slave = sim.slavePath();
        QVERIFY(sim.stop(signal));

        QTRY_VERIFY(!driver.connected());
        verifyDisconnected(driver);
        QCOMPARE(openDescriptors(slave), 0);
        QVERIFY(progress->isHidden());
        const bool uploading = activity == Activity::Upload || activity == Activity::Late;
        if (uploading)
            QVERIFY2(progress->value() < progress->maximum(),
                     qPrintable(QString::number(progress->value())));
        verifyLossMessage(driver, port, sim.linkPath());
        // Told once, however many errors the going raised.
        QTest::qWait(100);
        QVERIFY(!driver.message());
        // The device's last line may have been cut by its going, and the first is
        // what was left of a line whose head the port's opening discarded (its LF
        // alone, an empty line, when the opening came between CR and LF); all the
        // lines between are whole.
        QList<QByteArray> lines = receivedLines(driver.console());
        if (activity == Activity::Flood) {
            lines.removeLast();
            lines.removeFirst();
            QVERIFY(std::ranges::all_of(lines, isFloodLine));
        }

        QVERIFY(sim.start());
        QCOMPARE(sim.linkPath(), virtualPortFolderPath() + QStringLiteral("/vanishing"));
        driver.clickConnect();
        QVERIFY(driver.connected());
        verifyAnswers(driver, QStringLiteral("after"));
        QCOMPARE(driver.entryFor(sim.linkPath()), port);
        QVERIFY(driver.action(QStringLiteral("COM%1").arg(port))->isChecked());
        driver.detect();
        QCOMPARE(driver.entryFor(sim.linkPath()), port);
        QVERIFY(driver.presentEntries().contains(port));

        if (uploading) {
            // The picture was not sent whole, so it may be sent again.
            QVERIFY(driver.widget(u"SendImg")->isEnabled());
            driver.click(u"SendImg");
            QTRY_VERIFY_WITH_TIMEOUT(
                !driver.widget(u"SendImg")->isEnabledTo(driver.widget(u"Frame")), 10000);
            QVERIFY(driver.connected());
            QTRY_VERIFY(displayShows(png, picture));
        }
        driver.clickConnect();
        QCOMPARE(openDescriptors(sim.slavePath()), 0);
    }

    void deviceReturnsUnderItsNumber_data() {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<bool>("samePath");
        QTest::addColumn<bool>("oldPathTaken");
        QTest::newRow("same path") << false << true << false;
        QTest::newRow("same by-id link, same path") << true << true << false;
        QTest::newRow("same by-id link, another path") << true << false << false;
        QTest::newRow("same by-id link, its old path another device's") << true << false << true;
    }
    void deviceReturnsUnderItsNumber() {
        QFETCH(bool, byId);
        QFETCH(bool, samePath);
        QFETCH(bool, oldPathTaken);
        // Device nodes of this test's own, links to ptys, as udev names USB adapters.
        const QString first = file(QStringLiteral("ttyUSB0"));
        const QString second = file(QStringLiteral("ttyUSB1"));
        const QString adapter = byId ? file(QStringLiteral("usb-FTDI_A1-port0")) : QString();
        const QString other = file(QStringLiteral("usb-FTDI_B2-port0"));
        auto gone = std::make_unique<Pty>();
        QVERIFY(QFile::link(gone->slavePath(), first));

        auto devices = std::make_unique<FakeDeviceLister>();
        FakeDeviceLister& machine = *devices;
        machine.devices = {SerialDevice{first, adapter, false}};
        WindowDriver driver(std::move(devices));
        driver.detect();
        driver.choose(1);
        driver.clickConnect();
        QVERIFY(driver.connected());
        gone->closeMaster();
        QTRY_VERIFY(!driver.connected());
        verifyLossMessage(driver, 1, first);
        gone.reset();

        Pty back;
        Pty stranger;
        QVERIFY(QFile::remove(first));
        const QString path = samePath ? first : second;
        QVERIFY(QFile::link(back.slavePath(), path));
        machine.devices = {SerialDevice{path, adapter, false}};
        if (oldPathTaken) {
            QVERIFY(QFile::link(stranger.slavePath(), first));
            machine.devices.prepend(SerialDevice{first, other, false});
        }

        // As the user does once it is plugged in again: Connect, nothing else.
        driver.clickConnect();
        QVERIFY2(driver.connected(),
                 qPrintable(driver.message() ? driver.message()->text() : QString()));
        driver.typeLine(QStringLiteral("here"));
        QTRY_COMPARE(back.received(), QByteArray("here\r"));
        QCOMPARE(stranger.received(), QByteArray());
        driver.detect();
        QCOMPARE(driver.entryFor(path), 1);
        QCOMPARE(driver.entryFor(first), oldPathTaken ? 2 : samePath ? 1 : 0);
    }

    void failedOpenLeavesTheWindowUsable_data() {
        QTest::addColumn<int>("signal"); // 0: a pty of the test's own goes instead
        QTest::newRow("pty gone after detection") << 0;
        QTest::newRow("simulator ended after detection") << SIGTERM;
        QTest::newRow("simulator crashed after detection, its link left") << SIGKILL;
    }
    void failedOpenLeavesTheWindowUsable() {
        QFETCH(int, signal);
        // The simulator inherits every descriptor open when it starts: the pty comes after it.
        SimulatedDevice sim(QStringLiteral("going"));
        if (signal)
            QVERIFY(sim.start());
        auto pty = std::make_unique<Pty>();
        auto machine = std::make_unique<FakeDeviceLister>();
        machine->devices = {SerialDevice{pty->slavePath(), {}, false}};
        const QString path = signal ? sim.linkPath() : pty->slavePath();
        WindowDriver driver(signal ? std::unique_ptr<DeviceLister>(new SysfsDeviceLister)
                                   : std::unique_ptr<DeviceLister>(std::move(machine)));
        QTRY_VERIFY(driver.entryFor(path) != 0);
        const int port = driver.entryFor(path);
        driver.choose(port);
        if (signal)
            QVERIFY(sim.stop(signal));
        else
            pty.reset();
        const int descriptors = openDeviceDescriptors();

        driver.clickConnect();
        verifyDisconnected(driver);
        verifyMessage(driver, port, u"not found");
        QCOMPARE(openDeviceDescriptors(), descriptors);

        // Plugged in again: the next Connect finds it.
        if (!signal)
            return;
        QVERIFY(sim.start());
        driver.clickConnect();
        QVERIFY(driver.connected());
        verifyAnswers(driver, QStringLiteral("back"));
    }
};

QTEST_MAIN(tst_FaultsPort)
#include "tst_faults_port.moc"
