/*
 * Drives the real window against a pseudo-terminal and checks the link from both ends.
 * openWindowOn builds a window whose lister knows one device, already detected and chosen, so that
 * a test only has to trigger Connect, which both opens and closes the link. What the window shows
 * is then read through the WindowDriver, and what reaches the device through the Pty: line
 * settings, bytes received and open descriptors. Each test gets a new Pty and opens its own
 * window, and neither outlives it.
 */
#include "support/FakeDeviceLister.h"
#include "support/OpenDescriptors.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QSerialPort>
#include <QtTest>

// Connecting and disconnecting against a pseudo-terminal standing in for the device.
class tst_Link final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_pty;
    // Not owned: the lister belongs to the WindowDriver, so this pointer is good only while
    // m_driver holds that window.
    FakeDeviceLister* m_devices = nullptr;
    std::unique_ptr<WindowDriver> m_driver;

    // The list is filled before detect() reads it, and the first entry chosen is the one the
    // messages call COM1. The raw pointer is taken before the move, which leaves the unique_ptr
    // empty.
    void openWindowOn(const QString& devicePath) {
        auto devices = std::make_unique<FakeDeviceLister>();
        m_devices = devices.get();
        m_devices->devices = {SerialDevice{devicePath, {}, false}};
        m_driver = std::make_unique<WindowDriver>(std::move(devices));
        m_driver->detect();
        m_driver->choose(1);
    }

private slots:
    void init() { m_pty = std::make_unique<Pty>(); }
    // The window goes first, so that a link still open is not left on a pseudo-terminal that has
    // gone.
    void cleanup() {
        m_driver.reset();
        m_pty.reset();
    }

    void connectUsesTheFixedLineSettings() {
        openWindowOn(m_pty->slavePath());
        m_driver->action(u"Connect")->trigger();
        QVERIFY(m_driver->connected());
        QVERIFY(m_driver->port().PortOpen());
        QVERIFY(m_driver->widget(u"CommandeTx")->isEnabled());
        QVERIFY(m_driver->widget(u"Send")->isEnabled());
        // A link alone does not enable SendImg: no picture has been loaded here.
        QVERIFY(!m_driver->widget(u"SendImg")->isEnabled());

        const termios t = m_pty->slaveTermios();
        QCOMPARE(cfgetospeed(&t), speed_t(B115200));
        QCOMPARE(cfgetispeed(&t), speed_t(B115200));
        // CSIZE masks a field of several bits, so the size is compared as a whole. The flags below
        // are single bits: no parity, one stop bit, flow control by RTS/CTS and not by XON/XOFF.
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(!(t.c_cflag & PARENB));
        QVERIFY(!(t.c_cflag & CSTOPB));
        QVERIFY(t.c_cflag & CRTSCTS);
        QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
    }

    void disconnectReleasesThePortAndKeepsTexts() {
        openWindowOn(m_pty->slavePath());
        // Counted before Connect, so that descriptors held by others cancel out and only the
        // window's own one makes the difference.
        const int before = openDescriptors(m_pty->slavePath());
        m_driver->action(u"Connect")->trigger();
        QCOMPARE(openDescriptors(m_pty->slavePath()), before + 1);
        auto* entry = qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"));
        entry->setText(QStringLiteral("unsent"));
        m_driver->action(u"Connect")->trigger();
        verifyDisconnected(*m_driver);
        QCOMPARE(openDescriptors(m_pty->slavePath()), before);
        QCOMPARE(entry->text(), "unsent");
    }

    void enterInTheEntrySendsTheLine() {
        openWindowOn(m_pty->slavePath());
        m_driver->action(u"Connect")->trigger();
        auto* entry = qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"));
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("AB"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_COMPARE(m_pty->received(), QByteArray("AB\r"));
        QVERIFY(entry->text().isEmpty());
        m_driver->action(u"Connect")->trigger();
        entry->setText(QStringLiteral("CD"));
        // Return now goes to the window with the link down. The wait gives a stray byte time to
        // arrive; received() still holds the first line, so equal bytes mean that nothing was
        // added.
        QTest::keyClick(&m_driver->window(), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(m_pty->received(), QByteArray("AB\r"));
    }

    void togglesAlternate_data() {
        QTest::addColumn<int>("clicks");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("seven") << 7;
        QTest::newRow("ten") << 10;
    }
    void togglesAlternate() {
        QFETCH(int, clicks);
        openWindowOn(m_pty->slavePath());
        for (int i = 0; i < clicks; ++i)
            m_driver->action(u"Connect")->trigger();
        // An odd number of clicks ends connected: 7 % 2 is 1, 10 % 2 is 0. The window and the port
        // must agree.
        QCOMPARE(m_driver->connected(), clicks % 2 == 1);
        QCOMPARE(m_driver->port().PortOpen(), clicks % 2 == 1);
    }

    void failedOpenNamesPortAndReason_data() {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device missing") << true << "not found";
        QTest::newRow("held by another program") << false << "in use by another program";
    }
    void failedOpenNamesPortAndReason() {
        QFETCH(bool, missing);
        QFETCH(QString, reason);
        const QString path =
            missing ? QStringLiteral("/dev/glcdterm-no-such-device") : m_pty->slavePath();
        // Opened in the second row only, and held until the test returns, so that Connect finds
        // the port taken.
        QSerialPort other(m_pty->slavePath());
        if (!missing)
            QVERIFY(other.open(QIODevice::ReadWrite));
        openWindowOn(path);
        m_driver->action(u"Connect")->trigger();
        verifyDisconnected(*m_driver);
        QVERIFY(m_driver->message());
        const QString text = m_driver->message()->text();
        QVERIFY2(text.contains(u"COM1") && text.contains(path) && text.contains(reason),
                 qPrintable(text));
    }

    void vanishedDeviceDisconnectsOnce() {
        openWindowOn(m_pty->slavePath());
        m_driver->action(u"Connect")->trigger();
        QVERIFY(m_driver->connected());
        // The spy has to be in place before the master closes, or the signal could be missed.
        QSignalSpy lost(&m_driver->port(), &PortCom::deviceLost);
        m_pty->closeMaster();
        QTRY_VERIFY(!m_driver->connected());
        verifyDisconnected(*m_driver);
        QVERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("COM1 (%1) was disconnected. Plug it back in and choose Connect.")
                     .arg(m_pty->slavePath()));
        // Keeps the event loop running, so that a second report of the same loss would be counted.
        QTest::qWait(200);
        QCOMPARE(lost.count(), 1);
    }

    void secondLossWhileTheMessageShowsAddsNoBox() {
        Pty second;
        openWindowOn(m_pty->slavePath());
        m_devices->devices.append(SerialDevice{second.slavePath(), {}, false});
        // Detect reads the longer list and keeps COM1 chosen: the link that is lost next is the
        // one on m_pty.
        m_driver->action(u"Detect")->trigger();
        m_driver->action(u"Connect")->trigger();
        m_pty->closeMaster();
        QTRY_VERIFY(m_driver->message() && m_driver->message()->isVisible());
        // Behind the box, the link comes up on the other port, and that device goes too.
        m_driver->action(u"COM2")->trigger();
        m_driver->action(u"Connect")->trigger();
        QVERIFY(m_driver->connected());
        second.closeMaster();
        QTRY_VERIFY(!m_driver->connected());
        // findChildren counts hidden boxes too, so the one box must have been used again, with its
        // text now about COM2.
        QCOMPARE(m_driver->window().findChildren<QMessageBox*>().size(), 1);
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("COM2 (%1) was disconnected. Plug it back in and choose Connect.")
                     .arg(second.slavePath()));
    }

    void closingTheWindowClosesThePort() {
        openWindowOn(m_pty->slavePath());
        const int before = openDescriptors(m_pty->slavePath());
        m_driver->action(u"Connect")->trigger();
        QVERIFY(m_driver->connected());
        m_driver->action(u"Exit")->trigger();
        // The window object still exists here, so the port was closed by Exit and not by a
        // destructor.
        QCOMPARE(openDescriptors(m_pty->slavePath()), before);
        QVERIFY(!m_driver->window().isVisible());
    }
};

QTEST_MAIN(tst_Link)
#include "tst_link.moc"
