#include "support/FakeDeviceLister.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/WindowDriver.h"

#include "terminal/widgets/ConsoleView.h"

#include <QtTest>

#include <chrono>
#include <thread>

// The window is busy (a long repaint, a move, a full console being trimmed)
// while the device goes on sending: what arrived meanwhile is no pause of the
// device's, and no line may be cut by it.
class tst_FaultsBusyWindow final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;
    int m_reads = 0;

private slots:
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
        m_reads = 0;
        connect(&m_driver->port(), &PortCom::OnComm, this,
                [this] { m_reads += m_driver->port().CommEvent() == PortCom::Receive; });
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

    void lineGoesOnWhileTheWindowIsBusy_data() {
        QTest::addColumn<int>("busyMs");
        QTest::newRow("busy just past the quiet time") << 30;
        QTest::newRow("busy a tenth of a second") << 100;
        QTest::newRow("busy half a second") << 500;
    }
    void lineGoesOnWhileTheWindowIsBusy() {
        QFETCH(int, busyMs);
        m_device->write("the first half, ");
        // Read and held, waiting for the rest of the line.
        QTRY_COMPARE(m_reads, 1);
        m_device->write("the second half\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
        QTRY_VERIFY(!receivedLines(m_driver->console()).isEmpty());
        QTest::qWait(100);
        QCOMPARE(receivedLines(m_driver->console()),
                 QList<QByteArray>{"the first half, the second half"});
    }

    // A real pause of the device lets the piece go, as the open last line,
    // and what comes after the pause goes on with it: no byte is lost.
    void pauseOfTheDeviceLosesNothing() {
        const ConsoleView& console = m_driver->console();
        m_device->write("line 0\r\nHELLO00 W");
        QTRY_COMPARE(console.lines().content(console.lines().last()), "HELLO00 W");
        QCOMPARE(receivedLines(console), QList<QByteArray>{"line 0"});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        m_device->write("ORLD\r\n");
        QTRY_COMPARE(receivedLines(console), (QList<QByteArray>{"line 0", "HELLO00 WORLD"}));
        // Below the connection's marker row.
        QCOMPARE(console.shownText().section(u'\n', 1), QStringLiteral("line 0\nHELLO00 WORLD\n"));
    }
};

QTEST_MAIN(tst_FaultsBusyWindow)
#include "tst_faults_busywindow.moc"
