#include "support/BmpFixture.h"
#include "support/LoaderRig.h"
#include "support/PtyPort.h"

#include "image/ImageUpload.h"
#include "serial/Link.h"
#include "serial/PortCom.h"
#include "terminal/SendData.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QByteArray imageStartBytes = QByteArrayLiteral("\x33\x30\x0d");
constexpr int commandSize = 5;
constexpr int blackPixels = 128 * 64;
// What an upload may have handed over beyond what the bar shows as sent: a few
// hundred bytes, where the port would take tens of KB.
constexpr qsizetype leftBehind = 400;

QByteArray wireCommand(int x, int y) {
    QByteArray command = QByteArrayLiteral("\x35");
    command.append(char(0x61 + x));
    command.append(char(0x61 + y));
    command.append("\x31\x0d");
    return command;
}

// The commands of an all-black picture, in the order they go out.
QByteArray blackCommands(int count = blackPixels) {
    QByteArray commands;
    for (int i = 0; i < count; ++i)
        commands.append(wireCommand(i % 128, i / 128));
    return commands;
}

// What a device makes of the stream: a white display with every pixel command drawn
// black. Null when the stream is not an image start followed by whole pixel commands.
QImage drawnByDevice(QByteArrayView stream) {
    if (!stream.startsWith(imageStartBytes) || (stream.size() - 3) % commandSize != 0)
        return {};
    QImage display = filledImage(Qt::white);
    for (qsizetype i = 3; i < stream.size(); i += commandSize) {
        const auto command = stream.sliced(i, commandSize);
        const int x = quint8(command[1]) - 0x61;
        const int y = quint8(command[2]) - 0x61;
        if (command[0] != '5' || command[3] != '1' || command[4] != '\r' || x < 0 || x > 127
            || y < 0 || y > 63)
            return {};
        display.setPixelColor(x, y, Qt::black);
    }
    return display;
}

// An upload as the window runs it, to a device played on a pty.
struct UploadRig {
    Pty pty;
    FixedDirectory directory{pty.slavePath()};
    LoaderRig loader;
    // Stands for the window: closing it destroys the port and the upload.
    std::unique_ptr<QObject> window = std::make_unique<QObject>();
    PortCom* port = new PortCom(directory, window.get());
    ImageUpload* upload = new ImageUpload(*port, window.get());

    UploadRig() { applyLinkSettings(*port); }
};

// Whether an upload finished, and how: the one argument of each finished().
QList<bool> endings(const QSignalSpy& finished) {
    QList<bool> list;
    for (const QVariantList& arguments : finished)
        list.append(arguments.at(0).toBool());
    return list;
}

enum class Interruption { Stop, Disconnect, DeviceLost, WindowClosed };

} // namespace

Q_DECLARE_METATYPE(Interruption)

class tst_ImageUpload final : public QObject {
    Q_OBJECT
private slots:
    void init() { m_doneAtAction = -1; }
    void sendsPixelCommands_data();
    void sendsPixelCommands();
    void allBlackSendsEveryPixel();
    void emptyTextSendsTheImageStartAlone();
    void windowStaysLive();
    void interruptionStopsWrites_data();
    void interruptionStopsWrites();
    void secondClickStartsOver();
    void drawsTheLoadedPicture();

private:
    // Runs `action` once from the event loop, as a click would, once the upload has
    // sent `done` pixel commands. m_doneAtAction then holds how many it had sent
    // when the action ran.
    void whenDone(UploadRig& rig, int done, std::function<void()> action);
    int m_doneAtAction = -1;
    QTemporaryDir m_dir;
};

void tst_ImageUpload::whenDone(UploadRig& rig, int done, std::function<void()> action) {
    auto armed = std::make_shared<bool>(true);
    auto latest = std::make_shared<int>(0);
    connect(rig.upload, &ImageUpload::progress, rig.upload,
            [this, armed, latest, done, action](int sent, int) {
                *latest = sent;
                if (!*armed || sent < done)
                    return;
                *armed = false;
                QMetaObject::invokeMethod(
                    this,
                    [this, latest, action] {
                        m_doneAtAction = *latest;
                        action();
                    },
                    Qt::QueuedConnection);
            });
}

void tst_ImageUpload::sendsPixelCommands_data() {
    QTest::addColumn<QByteArray>("bitmapText");
    QTest::addColumn<QByteArray>("sent");

    const QByteArray ones = uniformText('1');
    QTest::newRow("all white") << ones << imageStartBytes;
    QTest::newRow("0 only at position 128")
        << withPixel(ones, 128 - 1, '0') << imageStartBytes + QByteArray("\x35\xe0\x61\x31\x0d");
    QTest::newRow("0 only at position 131")
        << withPixel(ones, 131 - 1, '0') << imageStartBytes + QByteArray("\x35\x61\x62\x31\x0d");
}

void tst_ImageUpload::sendsPixelCommands() {
    QFETCH(QByteArray, bitmapText);
    QFETCH(QByteArray, sent);
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy started(rig.upload, &ImageUpload::started);
    QSignalSpy finished(rig.upload, &ImageUpload::finished);

    rig.upload->start(bitmapText);
    QCOMPARE(started.count(), 1);
    QTRY_COMPARE(endings(finished), QList<bool>{true});
    QTRY_COMPARE(rig.pty.received(), sent);
}

void tst_ImageUpload::allBlackSendsEveryPixel() {
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy progress(rig.upload, &ImageUpload::progress);
    QSignalSpy finished(rig.upload, &ImageUpload::finished);

    rig.upload->start(uniformText('0'));
    QTRY_COMPARE_WITH_TIMEOUT(endings(finished), QList<bool>{true}, 10000);
    QTRY_COMPARE(rig.pty.received().size(), 3 + commandSize * blackPixels);
    const QByteArray received = rig.pty.received();
    QCOMPARE(received.first(3), imageStartBytes);
    QCOMPARE(received.sliced(3, commandSize), QByteArray("\x35\x61\x61\x31\x0d"));
    QCOMPARE(received.last(commandSize), QByteArray("\x35\xe0\xa0\x31\x0d"));
    QCOMPARE(received, imageStartBytes + blackCommands());
    QCOMPARE(progress.first(), (QVariantList{0, blackPixels}));
    QCOMPARE(progress.last(), (QVariantList{blackPixels, blackPixels}));
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i].at(0).toInt() > progress[i - 1].at(0).toInt());
}

// After a refused file the window has no picture to send; should an empty text
// come, the image start alone goes out.
void tst_ImageUpload::emptyTextSendsTheImageStartAlone() {
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy finished(rig.upload, &ImageUpload::finished);

    rig.upload->start(QByteArray());
    QTRY_COMPARE(endings(finished), QList<bool>{true});
    QTRY_COMPARE(rig.pty.received(), imageStartBytes);
}

void tst_ImageUpload::windowStaysLive() {
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy finished(rig.upload, &ImageUpload::finished);
    QByteArray arrivedDuringUpload;
    connect(rig.port, &PortCom::OnComm, this, [&] {
        if (rig.port->CommEvent() == PortCom::Receive && finished.isEmpty())
            arrivedDuringUpload += rig.port->Input();
    });
    const QByteArray command = QByteArrayLiteral("AB\r");
    whenDone(rig, 1000, [&] {
        SendData(*rig.port, command);
        rig.pty.write("OK\r");
    });

    rig.upload->start(uniformText('0'));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTRY_COMPARE(rig.pty.received().size(), 3 + commandSize * blackPixels + command.size());
    QByteArray received = rig.pty.received();
    const qsizetype at = received.indexOf(command);
    QVERIFY(at >= 3 + commandSize * m_doneAtAction);
    QCOMPARE((at - 3) % commandSize, 0);
    QCOMPARE(received.remove(at, command.size()), imageStartBytes + blackCommands());
    QCOMPARE(arrivedDuringUpload, QByteArray("OK\r"));
}

void tst_ImageUpload::interruptionStopsWrites_data() {
    QTest::addColumn<Interruption>("interruption");
    QTest::newRow("stop") << Interruption::Stop;
    QTest::newRow("disconnect") << Interruption::Disconnect;
    QTest::newRow("device lost") << Interruption::DeviceLost;
    QTest::newRow("window closed") << Interruption::WindowClosed;
}

void tst_ImageUpload::interruptionStopsWrites() {
    QFETCH(Interruption, interruption);
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy finished(rig.upload, &ImageUpload::finished);
    whenDone(rig, 1000, [&] {
        switch (interruption) {
        case Interruption::Stop:
            rig.upload->stop();
            break;
        case Interruption::Disconnect:
            rig.upload->stop();
            rig.port->setPortOpen(false);
            break;
        case Interruption::DeviceLost:
            rig.pty.closeMaster();
            break;
        case Interruption::WindowClosed:
            rig.window.reset();
            break;
        }
    });

    rig.upload->start(uniformText('0'));
    QTRY_VERIFY(m_doneAtAction >= 0);
    if (interruption != Interruption::WindowClosed)
        QTRY_COMPARE(endings(finished), QList<bool>{false});
    // What the line had not yet carried may still go out, then nothing more: a
    // stopped upload leaves no more than a few hundred bytes behind it.
    const QByteArray whole = imageStartBytes + blackCommands();
    QTest::qWait(200);
    const QByteArray received = rig.pty.received();
    QVERIFY(whole.startsWith(received));
    QCOMPARE((received.size() - 3) % commandSize, 0);
    const qint64 sentAtAction = 3 + commandSize * m_doneAtAction;
    QVERIFY(received.size() >= sentAtAction);
    QVERIFY2(received.size() - sentAtAction <= leftBehind,
             qPrintable(QStringLiteral("%1 bytes after").arg(received.size() - sentAtAction)));
    QTest::qWait(200);
    QCOMPARE(rig.pty.received(), received);
    if (interruption == Interruption::DeviceLost || interruption == Interruption::WindowClosed)
        return;

    // The link works on, and the stopped upload does not take up its next pixel when
    // the transmit buffer is empty again.
    QVERIFY(rig.port->setPortOpen(true).ok());
    SendData(*rig.port, "AB\r");
    QTRY_COMPARE(rig.pty.received(), received + "AB\r");
    QTest::qWait(200);
    QCOMPARE(rig.pty.received(), received + "AB\r");
    QCOMPARE(finished.count(), 1);
}

void tst_ImageUpload::secondClickStartsOver() {
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    QSignalSpy started(rig.upload, &ImageUpload::started);
    QSignalSpy finished(rig.upload, &ImageUpload::finished);
    whenDone(rig, 1000, [&] { rig.upload->start(uniformText('0')); });

    rig.upload->start(uniformText('0'));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QCOMPARE(endings(finished), QList<bool>{true});
    // The first upload cut short where the second began, then the second whole.
    const QByteArray whole = imageStartBytes + blackCommands();
    const QByteArray received = rig.pty.received();
    QVERIFY(received.endsWith(whole));
    const QByteArray first = received.chopped(whole.size());
    QCOMPARE((first.size() - 3) % commandSize, 0);
    QVERIFY(first.size() >= 3 + commandSize * m_doneAtAction);
    QVERIFY(first.size() - (3 + commandSize * m_doneAtAction) <= leftBehind);
    QVERIFY(whole.startsWith(first));
    QCOMPARE(started.count(), 1);
}

void tst_ImageUpload::drawsTheLoadedPicture() {
    QImage picture = filledImage(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 127, 63);
        painter.setBrush(QColor(40, 90, 200));
        painter.drawEllipse(QRect(6, 10, 44, 44));
        // Yellow has a red byte of 255: it stays blank on the display.
        painter.fillRect(QRect(20, 24, 16, 16), QColor(255, 255, 0));
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(54, 4, 72, 30), Qt::AlignCenter, QStringLiteral("GLCD"));
        painter.drawLine(56, 44, 122, 56);
        painter.drawLine(56, 56, 122, 44);
    }
    UploadRig rig;
    QVERIFY(rig.port->setPortOpen(true).ok());
    const QString path = m_dir.filePath(QStringLiteral("picture.bmp"));
    writeFile(path, bmpFile(picture));
    rig.loader.load(path);
    QCOMPARE(rig.loader.loaded.count(), 1);
    QSignalSpy finished(rig.upload, &ImageUpload::finished);

    rig.upload->start(rig.loader.bitmapText());
    QTRY_COMPARE_WITH_TIMEOUT(endings(finished), QList<bool>{true}, 10000);
    QTRY_COMPARE(rig.pty.received().size(), 3 + commandSize * rig.loader.bitmapText().count('0'));
    const QImage drawn = drawnByDevice(rig.pty.received());

    QImage expected = filledImage(Qt::white);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (qRed(picture.pixel(x, y)) < 255)
                expected.setPixelColor(x, y, Qt::black);
    QCOMPARE(drawn, expected);
}

QTEST_MAIN(tst_ImageUpload)
#include "tst_imageupload.moc"
