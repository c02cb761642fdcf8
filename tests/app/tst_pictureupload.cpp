#include "support/BmpFixture.h"
#include "support/FailureText.h"
#include "support/FakeDeviceLister.h"
#include "support/WindowDriver.h"

#include "sim/LineRatePacer.h"
#include "sim/PtyEndpoint.h"
#include "sim/Simulator.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 imageStartSize = 3;
constexpr qint64 commandSize = 5;
// The device takes its bytes in bursts of at most this many.
constexpr qint64 readBurst = LineRatePacer::burstBytes;
// Closing drops the port's queue, but a pty's own buffer keeps what it holds, as
// a USB adapter's does; the upload keeps that to a few dozen commands, where the
// pty alone would take some 3,600.
constexpr qint64 drawnAfterClose = 40;

// White, with the first `dark` pixels in reading order black.
QImage darkFirst(int dark) {
    QImage picture = filledImage(Qt::white);
    for (int i = 0; i < dark; ++i)
        picture.setPixelColor(i % 128, i / 128, Qt::black);
    return picture;
}

// The device as it draws `picture`: lit where the red byte is below 255.
bool displays(const SimDevice& device, const QImage& picture) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (device.isLit(x, y) != (qRed(picture.pixel(x, y)) < 255))
                return false;
    return true;
}

} // namespace

enum class Stop { Disconnect, Exit };
Q_DECLARE_METATYPE(Stop)

// A picture sent to a device in this process that reads at the pace of a
// 115200 8N1 line, so that what the device has read is known at every moment
// the window shows something.
class tst_PictureUpload final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PtyEndpoint> m_pty;
    std::unique_ptr<Simulator> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    [[nodiscard]] const SimStatistics& read() const { return m_device->device().statistics(); }
    [[nodiscard]] QProgressBar* bar() const {
        return qobject_cast<QProgressBar*>(m_driver->widget(u"UploadProgress"));
    }
    [[nodiscard]] QWidget* sendImg() const { return m_driver->widget(u"SendImg"); }

    void load(const QImage& picture, const QString& name) {
        const QString path = m_dir.filePath(name);
        writeFile(path, bmpFile(picture));
        m_driver->loadPicture(path);
        QVERIFY(sendImg()->isEnabled());
    }

private slots:
    void init() {
        auto made = PtyEndpoint::create();
        QVERIFY2(made.ok(), qPrintable(failureText(made)));
        m_pty = std::move(made).value();
        SimOptions options;
        options.lineRate = true;
        m_device = std::make_unique<Simulator>(*m_pty, options);
        m_driver = std::make_unique<WindowDriver>(machineWith(m_pty->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
        m_pty.reset();
    }

    // The bar shows what the device has been sent, and the upload ends when the
    // device has the last pixel, not when the window has handed it over. The
    // device here shares the window's thread and may read late; on a real line
    // it would have the bytes as they arrive, so what the line has carried and
    // the device not yet read counts as on the wire: since its last read, or
    // since the click, whichever is more.
    void progressFollowsTheDevice() {
        constexpr int dark = 6000;
        const QImage picture = darkFirst(dark);
        load(picture, QStringLiteral("dark.bmp"));
        const qint64 total = imageStartSize + dark * commandSize;

        QElapsedTimer clock;
        qint64 lastReadNs = 0;
        connect(m_pty.get(), &PtyEndpoint::received, this,
                [&] { lastReadNs = clock.nsecsElapsed(); });
        const auto carried = [&](qint64 sinceNs) {
            const double seconds = double(clock.nsecsElapsed() - sinceNs) / 1e9;
            return qint64(seconds * double(LineRatePacer::bytesPerSecond));
        };
        const auto onTheWire = [&] {
            return std::max(carried(lastReadNs), carried(0) - read().bytesRead);
        };
        qint64 worstExcess = std::numeric_limits<qint64>::min();
        qint64 endNs = -1;
        qint64 unreadAtEnd = -1;
        qint64 onTheWireAtEnd = -1;
        connect(bar(), &QProgressBar::valueChanged, this, [&](int value) {
            const qint64 shownBytes = imageStartSize + value * commandSize;
            worstExcess =
                std::max(worstExcess, shownBytes - read().bytesRead - readBurst - onTheWire());
            // The last command shown as sent, in the same look that ends the upload.
            if (value == dark) {
                endNs = clock.nsecsElapsed();
                unreadAtEnd = total - read().bytesRead;
                onTheWireAtEnd = onTheWire();
            }
        });

        clock.start();
        m_driver->click(u"SendImg");
        QVERIFY(bar()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!sendImg()->isEnabled(), 10000);
        QVERIFY(bar()->isHidden());
        const double wireNs = double(total) / double(LineRatePacer::bytesPerSecond) * 1e9;

        QVERIFY2(worstExcess <= 0,
                 qPrintable(QStringLiteral("the bar ran %1 bytes ahead of the device and the wire")
                                .arg(worstExcess)));
        QVERIFY(endNs >= 0);
        QVERIFY2(unreadAtEnd <= onTheWireAtEnd,
                 qPrintable(QStringLiteral("the end with %1 bytes unread, %2 on the wire")
                                .arg(unreadAtEnd)
                                .arg(onTheWireAtEnd)));
        // The upload's pace comes from the window's timers, which a loaded machine
        // (a sanitizer build among parallel tests) runs late; bench_upload holds the
        // 2% on its own. An end waiting on anything but the line still fails here.
        constexpr double timerLatenessNs = 250e6;
        QVERIFY2(endNs <= 1.02 * wireNs + timerLatenessNs,
                 qPrintable(QStringLiteral("the end at %1 ms, the wire "
                                           "takes %2 ms")
                                .arg(endNs / 1e6)
                                .arg(wireNs / 1e6)));
        QTRY_COMPARE(read().pixelsSet, dark);
        QVERIFY(displays(m_device->device(), picture));
    }

    // The bar reads the share sent and what the line takes for the rest, at
    // every step, and tells a screen reader the share.
    void theBarSaysTheShareAndTheTimeLeft() {
        constexpr int dark = 1200;
        load(darkFirst(dark), QStringLiteral("dark.bmp"));
        QStringList wrong;
        int steps = 0;
        connect(bar(), &QProgressBar::valueChanged, this, [&](int value) {
            ++steps;
            const double secondsLeft =
                double((dark - value) * commandSize) / double(LineRatePacer::bytesPerSecond);
            const int seconds = int(std::ceil(secondsLeft));
            const QString expected = QStringLiteral("%1%, %2:%3 left")
                                         .arg(value * 100 / dark)
                                         .arg(seconds / 60)
                                         .arg(seconds % 60, 2, 10, QChar(u'0'));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar());
            if (bar()->text() != expected || accessible->text(QAccessible::Value) != expected
                || accessible->valueInterface()->currentValue().toInt() != value * 100 / dark)
                wrong.append(QStringLiteral("%1: %2").arg(value).arg(bar()->text()));
        });
        m_driver->click(u"SendImg");
        QVERIFY(bar()->isTextVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!sendImg()->isEnabled(), 10000);
        QVERIFY(steps > 10);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void stoppingStopsTheDevice_data() {
        QTest::addColumn<Stop>("stop");
        QTest::newRow("Disconnect") << Stop::Disconnect;
        QTest::newRow("Exit") << Stop::Exit;
    }
    // Once the port is closed the device gets little more than the commands on
    // the wire, however long the picture.
    void stoppingStopsTheDevice() {
        QFETCH(Stop, stop);
        load(filledImage(Qt::black), QStringLiteral("black.bmp"));
        qint64 drawnAtClose = -1;
        const auto midway = connect(bar(), &QProgressBar::valueChanged, this, [&](int value) {
            if (value < 300 || drawnAtClose >= 0)
                return;
            QMetaObject::invokeMethod(
                this,
                [&] {
                    if (stop == Stop::Disconnect)
                        m_driver->clickConnect();
                    else
                        m_driver->action(u"Exit")->trigger();
                    drawnAtClose = read().pixelsSet;
                },
                Qt::QueuedConnection);
            drawnAtClose = 0;
        });
        m_driver->click(u"SendImg");
        QTRY_VERIFY(drawnAtClose > 0);
        disconnect(midway);
        QVERIFY(!m_driver->port().PortOpen());

        QTest::qWait(500);
        QVERIFY2(read().pixelsSet - drawnAtClose <= drawnAfterClose,
                 qPrintable(QStringLiteral("%1 pixels drawn after the close")
                                .arg(read().pixelsSet - drawnAtClose)));
        QVERIFY(read().pixelsSet < 128 * 64);
        if (stop == Stop::Exit)
            return;
        // Not sent whole, so it can be sent again.
        m_driver->clickConnect();
        QVERIFY(m_driver->connected());
        QVERIFY(sendImg()->isEnabled());
    }

    // SEND IMAGE stands for the picture loaded last: an upload of the one before
    // that ends meanwhile does not count for it.
    void pictureLoadedDuringAnUpload() {
        const QImage first = darkFirst(600);
        const QImage second = darkFirst(300).mirrored(true, true);
        load(first, QStringLiteral("first.bmp"));
        bool loadedMidway = false;
        connect(bar(), &QProgressBar::valueChanged, this, [&](int value) {
            if (value < 100 || loadedMidway)
                return;
            loadedMidway = true;
            QMetaObject::invokeMethod(
                this, [&] { load(second, QStringLiteral("second.bmp")); }, Qt::QueuedConnection);
        });
        m_driver->click(u"SendImg");
        QTRY_VERIFY(bar()->isHidden());
        QVERIFY(loadedMidway);
        QVERIFY(displays(m_device->device(), first));
        QVERIFY(sendImg()->isEnabled());

        m_driver->click(u"SendImg");
        QTRY_VERIFY(!sendImg()->isEnabled());
        QVERIFY(displays(m_device->device(), second));
    }
};

QTEST_MAIN(tst_PictureUpload)
#include "tst_pictureupload.moc"
