#include "support/FakeDeviceLister.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include "terminal/ConsoleView.h"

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
        QTRY_VERIFY(!m_driver->console().receivedLines().isEmpty());
        QTest::qWait(100);
        QCOMPARE(m_driver->console().receivedLines(),
                 QList<QByteArray>{"the first half, the second half"});
    }

    // A real pause of the device's still ends the piece, however busy the window
    // is afterwards: a prompt shows by itself.
    void pauseOfTheDeviceStillEndsThePiece() {
        m_device->write("prompt> ");
        QTRY_COMPARE(m_driver->console().receivedLines(), QList<QByteArray>{"prompt>"});
        m_device->write("reply\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QTRY_COMPARE(m_driver->console().receivedLines(), (QList<QByteArray>{"prompt>", "reply"}));
    }
};

QTEST_MAIN(tst_FaultsBusyWindow)
#include "tst_faults_busywindow.moc"
