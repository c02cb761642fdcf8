#include "serial/LineSettings.h"
#include "serial/Link.h"
#include "serial/PortCom.h"
#include "support/PtyPort.h"

#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

constexpr qsizetype sentBytes = 30000;

// A pty whose device end nobody reads, so that what is sent stays queued.
struct StalledDevice {
    int master = -1;
    int slave = -1;
    QString slavePath;

    StalledDevice() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            qFatal("openpty failed");
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slavePath = QString::fromLocal8Bit(name);
    }
    ~StalledDevice() {
        ::close(master);
        ::close(slave);
    }
    // Everything the device can still read.
    qsizetype readAll() const {
        qsizetype total = 0;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            total += n;
        return total;
    }
};

// The port set up as the window sets it, open on a stalled device.
struct StalledPort {
    StalledDevice device;
    FixedDirectory directory{device.slavePath};
    PortCom port{directory};

    StalledPort() { applyLinkSettings(port); }
};

} // namespace

class tst_PortCom final : public QObject {
    Q_OBJECT
private slots:
    // What is queued counts as not yet gone, and leaves the count as the device reads it.
    void outBufferCountsWhatWaits() {
        StalledPort rig;
        PortCom& port = rig.port;
        QVERIFY(port.setPortOpen(true).ok());
        QCOMPARE(port.OutBufferCount(), 0);

        port.setOutput(QByteArray(sentBytes, 'x'));
        QTest::qWait(100);
        // The pty takes some 18 KB; the rest waits on this side.
        QVERIFY2(port.OutBufferCount() > 0 && port.OutBufferCount() < sentBytes,
                 qPrintable(QString::number(port.OutBufferCount())));
        qsizetype read = 0;
        QTRY_VERIFY((read += rig.device.readAll(), port.OutBufferCount() == 0));
        read += rig.device.readAll();
        QCOMPARE(read, sentBytes);
    }

    // Sending now into a driver that has no room is no failure: the port stays
    // open, nothing is lost, and the queue goes once the device reads; and
    // what it counts as given is every byte.
    void sendNowIntoAFullDriverKeepsThePort() {
        StalledPort rig;
        PortCom& port = rig.port;
        QVERIFY(port.setPortOpen(true).ok());
        bool lost = false;
        connect(&port, &PortCom::deviceLost, this, [&lost] { lost = true; });
        for (int i = 0; i < 10; ++i) {
            port.setOutput(QByteArray(sentBytes / 10, 'x'));
            port.sendNow();
            QTest::qWait(10);
        }
        QVERIFY(port.PortOpen());
        QVERIFY(!lost);
        QCOMPARE(port.bytesGiven(), sentBytes);
        qsizetype read = 0;
        QTRY_VERIFY((read += rig.device.readAll(), port.OutBufferCount() == 0));
        read += rig.device.readAll();
        QCOMPARE(read, sentBytes);
        QVERIFY(!lost);
    }

    // Closing drops the queue: the device reads no more than the pty's own line
    // buffer (4 KB), which the port cannot reach, of the 30 KB sent.
    void closingDropsTheQueue() {
        StalledPort rig;
        PortCom& port = rig.port;
        QVERIFY(port.setPortOpen(true).ok());
        port.setOutput(QByteArray(sentBytes, 'x'));
        QTest::qWait(100);

        QVERIFY(port.setPortOpen(false).ok());
        QCOMPARE(port.OutBufferCount(), 0);
        const qsizetype read = rig.device.readAll();
        QVERIFY2(read <= 4096,
                 qPrintable(QStringLiteral("%1 bytes read after the close").arg(read)));
    }

    // What waits in the driver, several of its reads, is handed on before the
    // event loop turns again, every byte once and in order.
    void whatWaitsIsReadInOneTurn() {
        StalledPort rig;
        PortCom& port = rig.port;
        QVERIFY(port.setPortOpen(true).ok());
        // More than two of a pty's reads of 4 KB, less than it holds for a reader.
        QByteArray sent(10'000, Qt::Uninitialized);
        for (qsizetype i = 0; i < sent.size(); ++i)
            sent[i] = char('a' + i % 23);
        QCOMPARE(::write(rig.device.master, sent.constData(), size_t(sent.size())), sent.size());
        QByteArray received;
        std::optional<qsizetype> atTheNextTurn;
        connect(&port, &PortCom::OnComm, &port, [&] {
            if (port.CommEvent() != PortCom::Receive)
                return;
            if (received.isEmpty())
                QTimer::singleShot(0, &port, [&] { atTheNextTurn = received.size(); });
            received += port.Input();
        });
        QTRY_VERIFY(atTheNextTurn.has_value());
        QCOMPARE(*atTheNextTurn, sent.size());
        QCOMPARE(received, sent);
    }

    void lineBytesPerSecond_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<double>("bytesPerSecond");
        QTest::newRow("115200 8N1") << QStringLiteral("115200,n,8,1") << 11520.0;
        QTest::newRow("9600 7E2") << QStringLiteral("9600,e,7,2") << 9600 / 11.0;
        QTest::newRow("19200 8N1.5") << QStringLiteral("19200,n,8,1.5") << 19200 / 10.5;
        QTest::newRow("300 5O1") << QStringLiteral("300,o,5,1") << 300 / 8.0;
        QTest::newRow("57600 8M2") << QStringLiteral("57600,m,8,2") << 57600 / 12.0;
        QTest::newRow("1200 6S1") << QStringLiteral("1200,s,6,1") << 1200 / 9.0;
    }
    // The port's rate, and the settings written back as the text they came from.
    void lineBytesPerSecond() {
        QFETCH(QString, settings);
        QFETCH(double, bytesPerSecond);
        PtyPort rig;
        QVERIFY(rig.port.setSettings(settings));
        QCOMPARE(rig.port.lineBytesPerSecond(), bytesPerSecond);
        const auto parsed = parseLineSettings(settings);
        QVERIFY(parsed);
        QCOMPARE(settingsText(*parsed), settings);
    }

    // Connections use the one line, and what derives from it follows it.
    void linkIsTheLineConnectionsUse() {
        PtyPort rig;
        QCOMPARE(parseLineSettings(settingsText(deviceLink.line)), deviceLink.line);
        QCOMPARE(rig.port.lineBytesPerSecond(), bytesPerSecond(deviceLink.line));
    }
};

QTEST_MAIN(tst_PortCom)
#include "tst_portcom.moc"
