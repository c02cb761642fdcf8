#include "app/Main.h"
#include "support/FakeDeviceLister.h"
#include "support/Pty.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSerialPort>
#include <QtTest>

namespace {

// How many descriptors of this process are open on `path`.
int openDescriptors(const QString& path) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        count += fd.symLinkTarget() == path;
    return count;
}

} // namespace

// Connecting and disconnecting against a pseudo-terminal standing in for the device.
class tst_Link final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_pty;
    FakeDeviceLister* m_devices = nullptr;
    std::unique_ptr<Main> m_main;

    QAction* action(const char* name) {
        return m_main->findChild<QAction*>(QLatin1StringView(name));
    }
    QWidget* widget(const char* name) {
        return m_main->findChild<QWidget*>(QLatin1StringView(name));
    }
    PortCom* port() { return m_main->findChild<PortCom*>(QStringLiteral("PortCom")); }
    QMessageBox* message() { return m_main->findChild<QMessageBox*>(QStringLiteral("Message")); }
    bool connected() { return action("Connect")->text() == u"Disconnect"; }

    void openWindowOn(const QString& devicePath) {
        auto devices = std::make_unique<FakeDeviceLister>();
        m_devices = devices.get();
        m_devices->devices = {SerialDevice{devicePath, {}, false}};
        m_main = std::make_unique<Main>(std::move(devices));
        m_main->show();
        action("Detect")->trigger();
        action("COM1")->trigger();
    }

    void verifyDisconnected() {
        QCOMPARE(action("Connect")->text(), "Connect");
        QVERIFY(!port()->PortOpen());
        QVERIFY(!widget("CommandeTx")->isEnabled());
        QVERIFY(!widget("Frame")->isEnabled());
    }

private slots:
    void init() { m_pty = std::make_unique<Pty>(); }
    void cleanup() {
        m_main.reset();
        m_pty.reset();
    }

    void connectUsesTheFixedLineSettings() {
        openWindowOn(m_pty->slavePath());
        action("Connect")->trigger();
        QVERIFY(connected());
        QVERIFY(port()->PortOpen());
        QVERIFY(widget("CommandeTx")->isEnabled());
        QVERIFY(widget("Send")->isEnabled());
        QVERIFY(!widget("SendImg")->isEnabled());

        const termios t = m_pty->slaveTermios();
        QCOMPARE(cfgetospeed(&t), speed_t(B115200));
        QCOMPARE(cfgetispeed(&t), speed_t(B115200));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(!(t.c_cflag & PARENB));
        QVERIFY(!(t.c_cflag & CSTOPB));
        QVERIFY(t.c_cflag & CRTSCTS);
        QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
    }

    void disconnectReleasesThePortAndKeepsTexts() {
        openWindowOn(m_pty->slavePath());
        const int before = openDescriptors(m_pty->slavePath());
        action("Connect")->trigger();
        QCOMPARE(openDescriptors(m_pty->slavePath()), before + 1);
        auto* entry = qobject_cast<QLineEdit*>(widget("CommandeTx"));
        entry->setText(QStringLiteral("unsent"));
        action("Connect")->trigger();
        verifyDisconnected();
        QCOMPARE(openDescriptors(m_pty->slavePath()), before);
        QCOMPARE(entry->text(), "unsent");
    }

    void enterInTheEntrySendsTheLine() {
        openWindowOn(m_pty->slavePath());
        action("Connect")->trigger();
        auto* entry = qobject_cast<QLineEdit*>(widget("CommandeTx"));
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("AB"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_COMPARE(m_pty->received(), QByteArray("AB\r"));
        QVERIFY(entry->text().isEmpty());
        action("Connect")->trigger();
        entry->setText(QStringLiteral("CD"));
        QTest::keyClick(m_main.get(), Qt::Key_Return);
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
            action("Connect")->trigger();
        QCOMPARE(connected(), clicks % 2 == 1);
        QCOMPARE(port()->PortOpen(), clicks % 2 == 1);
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
        QSerialPort other(m_pty->slavePath());
        if (!missing)
            QVERIFY(other.open(QIODevice::ReadWrite));
        openWindowOn(path);
        action("Connect")->trigger();
        verifyDisconnected();
        QVERIFY(message());
        const QString text = message()->text();
        QVERIFY2(text.contains(u"COM1") && text.contains(path) && text.contains(reason),
                 qPrintable(text));
    }

    void vanishedDeviceDisconnectsOnce() {
        openWindowOn(m_pty->slavePath());
        action("Connect")->trigger();
        QVERIFY(connected());
        QSignalSpy lost(port(), &PortCom::deviceLost);
        m_pty->closeMaster();
        QTRY_VERIFY(!connected());
        verifyDisconnected();
        QVERIFY(message());
        QCOMPARE(message()->text(),
                 QStringLiteral("COM1 (%1) was disconnected. Plug it back in and choose Connect.")
                     .arg(m_pty->slavePath()));
        QTest::qWait(200);
        QCOMPARE(lost.count(), 1);
    }

    void secondLossWhileTheMessageShowsAddsNoBox() {
        Pty second;
        openWindowOn(m_pty->slavePath());
        m_devices->devices.append(SerialDevice{second.slavePath(), {}, false});
        action("Detect")->trigger();
        action("Connect")->trigger();
        m_pty->closeMaster();
        QTRY_VERIFY(message() && message()->isVisible());
        // Behind the box, the link comes up on the other port, and that device goes too.
        action("COM2")->trigger();
        action("Connect")->trigger();
        QVERIFY(connected());
        second.closeMaster();
        QTRY_VERIFY(!connected());
        QCOMPARE(m_main->findChildren<QMessageBox*>().size(), 1);
        QCOMPARE(message()->text(),
                 QStringLiteral("COM2 (%1) was disconnected. Plug it back in and choose Connect.")
                     .arg(second.slavePath()));
    }

    void closingTheWindowClosesThePort() {
        openWindowOn(m_pty->slavePath());
        const int before = openDescriptors(m_pty->slavePath());
        action("Connect")->trigger();
        QVERIFY(connected());
        action("Exit")->trigger();
        QCOMPARE(openDescriptors(m_pty->slavePath()), before);
        QVERIFY(!m_main->isVisible());
    }
};

QTEST_MAIN(tst_Link)
#include "tst_link.moc"
