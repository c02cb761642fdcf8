/*
 * Feeds byte strings to a SimDevice and checks the pixels it lights, the replies it returns and
 * the counters it keeps. Each row of the receive table runs in one piece and again byte by byte,
 * on a fresh device, so the result may not depend on how reads are cut. Two broader tests send all
 * pairs of coordinate bytes and about a megabyte of random command pieces, and check totals and
 * display size instead of exact pictures.
 */
#include "sim/SimDevice.h"

#include <QtTest>

namespace {

const QByteArray screenClear("\x1b[2J\r", 5);

// A pixel command with the raw coordinate bytes given.
QByteArray pixelBytes(int column, int row) {
    // Starting from a QByteArray makes each + append; a bare literal plus a char would be pointer
    // arithmetic.
    return QByteArray("5") + char(column) + char(row) + "1\r";
}

// Coordinates travel with 97 added: column 0 is sent as 0x61, column 127 as 0xe0 and row 63 as
// 0xa0.
QByteArray pixel(int x, int y) { return pixelBytes(x + 97, y + 97); }

// Scans row by row, so points are ordered by y and then x; expected lists must be written in that
// order to compare equal.
QList<QPoint> litPixels(const SimDevice& device) {
    QList<QPoint> lit;
    for (int y = 0; y < displayHeight; ++y)
        for (int x = 0; x < displayWidth; ++x)
            if (device.isLit(x, y))
                lit.append(QPoint(x, y));
    return lit;
}

} // namespace

class tst_SimDevice final : public QObject {
    Q_OBJECT
private slots:
    void startsBlankAndLight();
    void receive_data();
    void receive();
    void everyPixelCommandAndNothingElseDraws();
    void randomBytesStayInside();
};

void tst_SimDevice::startsBlankAndLight() {
    const SimDevice device;
    const QImage& display = device.display();
    QCOMPARE(display.size(), QSize(128, 64));
    QCOMPARE(display.format(), QImage::Format_Grayscale8);
    QCOMPARE(display.pixelColor(0, 0), QColor(Qt::white));
    QVERIFY(litPixels(device).isEmpty());
}

// The three numbers are counters. A command is a line ended by its CR, ignored ones included,
// while an unknown line that gets a "? " reply is not counted as ignored. The last number counts
// pixel commands that drew, not pixels still lit.
void tst_SimDevice::receive_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QPoint>>("lit");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("ignored");
    QTest::addColumn<int>("pixelsSet");

    const QByteArray longest(maxCommandLength, 'a');

    QTest::newRow("pixel at the origin")
        << pixel(0, 0) << QList{QPoint(0, 0)} << QByteArrayList{} << 1 << 0 << 1;
    QTest::newRow("pixel at the far corner")
        << pixelBytes(0xe0, 0xa0) << QList{QPoint(127, 63)} << QByteArrayList{} << 1 << 0 << 1;
    // The first pixel is wiped by 30 but stays counted, hence two pixels set and one lit.
    QTest::newRow("image start clears the display")
        << pixel(3, 4) + "30\r" + pixel(5, 6) << QList{QPoint(5, 6)} << QByteArrayList{} << 3 << 0
        << 2;
    QTest::newRow("clear request")
        << QByteArray("0\r") << QList<QPoint>{} << QByteArrayList{screenClear} << 1 << 0 << 0;
    QTest::newRow("unknown line") << QByteArray("hello\r") << QList<QPoint>{}
                                  << QByteArrayList{"? hello\r"} << 1 << 0 << 0;
    // Explicit lengths keep the null byte, at which the array would otherwise end. The reply is
    // the five input bytes behind "? ", so seven.
    QTest::newRow("unknown line of any bytes")
        << QByteArray("a\0\x1b\xff\r", 5) << QList<QPoint>{}
        << QByteArrayList{QByteArray("? a\0\x1b\xff\r", 7)} << 1 << 0 << 0;
    QTest::newRow("near misses of commands are unknown")
        << QByteArray(" 30\r300\r00\r3\r") << QList<QPoint>{}
        << QByteArrayList{"?  30\r", "? 300\r", "? 00\r", "? 3\r"} << 4 << 0 << 0;
    QTest::newRow("glued messages") << QByteArray("30\r") + pixel(0, 0) + pixel(0, 1) + "0\rok\r"
                                    << QList{QPoint(0, 0), QPoint(0, 1)}
                                    << QByteArrayList{screenClear, "? ok\r"} << 5 << 0 << 2;
    // 0xe1 - 97 is 128, one more than the last column; in the next row 0xa1 - 97 is 64, one more
    // than the last row.
    QTest::newRow("column past the display")
        << pixelBytes(0xe1, 0x61) << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    QTest::newRow("row past the display")
        << pixelBytes(0x61, 0xa1) << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    // 0x60 - 97 is -1, so the range check needs a lower bound too.
    QTest::newRow("coordinates below the display")
        << pixelBytes(0x60, 0x61) + pixelBytes(0x61, 0x60) << QList<QPoint>{} << QByteArrayList{}
        << 2 << 2 << 0;
    // Lines that begin with 5 but are no whole pixel command are dropped without a reply, and the
    // valid command after them still draws.
    QTest::newRow("truncated pixel commands")
        << QByteArray("5aa\r5a\r5\r") + pixel(1, 1) << QList{QPoint(1, 1)} << QByteArrayList{} << 4
        << 3 << 1;
    QTest::newRow("pixel command too long")
        << QByteArray("5aa11\r") << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    QTest::newRow("pixel command without its 1")
        << QByteArray("5aa0\r") << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    // The image start glued on is lost with the pixel: the line is not searched for a second
    // command.
    QTest::newRow("lost CR glues a pixel and an image start")
        << QByteArray("5aa130\r") << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    // The first CR ends the line "5", which is ignored, and "a1" is then an unknown line of its
    // own.
    QTest::newRow("CR as a coordinate splits the command")
        << QByteArray("5\ra1\r") << QList<QPoint>{} << QByteArrayList{"? a1\r"} << 2 << 1 << 0;
    QTest::newRow("empty line is ignored")
        << QByteArray("\r") << QList<QPoint>{} << QByteArrayList{} << 1 << 1 << 0;
    // In the pass of single bytes the LF arrives in a later call than its CR, so the device must
    // remember that a CR came last.
    QTest::newRow("LF after CR is dropped")
        << QByteArray("0\r\n") + pixel(2, 2) + "\n"
        << QList{QPoint(2, 2)} << QByteArrayList{screenClear} << 2 << 0 << 1;
    // Just one LF directly after a CR is dropped. The LF at the very start, the one inside a line
    // and the second of two after a CR are content and come back in the replies.
    QTest::newRow("LF elsewhere belongs to the line")
        << QByteArray("\n\ra\nb\r0\r\n\n\r") << QList<QPoint>{}
        << QByteArrayList{"? \n\r", "? a\nb\r", screenClear, "? \n\r"} << 4 << 0 << 0;
    QTest::newRow("a command waits for its CR")
        << pixel(0, 0).chopped(1) << QList<QPoint>{} << QByteArrayList{} << 0 << 0 << 0;
    QTest::newRow("longest line is answered")
        << longest + "\r" << QList<QPoint>{} << QByteArrayList{"? " + longest + "\r"} << 1 << 0
        << 0;
    // Two bytes over the limit, the line is neither answered in part nor split; it counts as one
    // ignored command, and the clear request after its CR works as usual.
    QTest::newRow("longer line is ignored whole")
        << longest + "aa\r0\r" << QList<QPoint>{} << QByteArrayList{screenClear} << 2 << 1 << 0;
}

void tst_SimDevice::receive() {
    QFETCH(QByteArray, input);
    QFETCH(QList<QPoint>, lit);
    QFETCH(QByteArrayList, replies);
    QFETCH(int, commands);
    QFETCH(int, ignored);
    QFETCH(int, pixelsSet);

    // Whole, and one byte at a time: a command split over reads is the same command.
    for (const qsizetype step : {input.size(), qsizetype(1)}) {
        SimDevice device;
        QByteArrayList answered;
        for (qsizetype at = 0; at < input.size(); at += step)
            answered +=
                device.receive(QByteArrayView(input).sliced(at, std::min(step, input.size() - at)))
                    .replies;
        QCOMPARE(litPixels(device), lit);
        QCOMPARE(answered, replies);
        QCOMPARE(device.statistics().bytesRead, input.size());
        QCOMPARE(device.statistics().commands, commands);
        QCOMPARE(device.statistics().ignored, ignored);
        QCOMPARE(device.statistics().pixelsSet, pixelsSet);
    }
}

void tst_SimDevice::everyPixelCommandAndNothingElseDraws() {
    // Every pair of coordinate bytes: exactly the 128x64 in range draw, each once.
    SimDevice device;
    bool changed = false;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // The |= calls receive on each pass, where || would stop feeding the device after the
            // first change.
            changed |= device.receive(pixelBytes(x, y)).displayChanged;
        }
    }
    QVERIFY(changed);
    // CR and LF occur among these coordinate bytes too, and the fragments they leave must not
    // draw. Both totals being 8192 means no pixel was drawn twice.
    QCOMPARE(device.statistics().pixelsSet, 128 * 64);
    QCOMPARE(litPixels(device).size(), 128 * 64);
    QCOMPARE(device.display().size(), QSize(128, 64));
}

void tst_SimDevice::randomBytesStayInside() {
    // Pieces of commands with any bytes in any place, cut and glued at random.
    QRandomGenerator random(20261222);
    QByteArray garbage;
    while (garbage.size() < (1 << 20)) {
        switch (random.bounded(4)) {
        case 0:
            garbage += pixel(random.bounded(128), random.bounded(64));
            break;
        case 1:
            garbage +=
                QByteArray("5") + char(random.bounded(256)) + char(random.bounded(256)) + "1\r";
            break;
        case 2:
            garbage += random.bounded(2) ? "30\r" : "0\r";
            break;
        default:
            // The upper bound is exclusive, so this adds one to seven bytes.
            for (int n = random.bounded(1, 8); n > 0; --n)
                garbage += char(random.bounded(256));
        }
    }
    SimDevice device;
    const auto replies = device.receive(garbage).replies;
    const SimStatistics& statistics = device.statistics();
    // A CR ends a command wherever it falls, even after an empty or overlong line, so the two
    // counts must agree.
    QCOMPARE(statistics.commands, garbage.count('\r'));
    QVERIFY(statistics.pixelsSet > 0);
    QVERIFY(statistics.ignored > 0);
    QVERIFY(!replies.isEmpty());
    // An echoed line cannot hold a CR of its own, since that CR would have ended it.
    for (const QByteArray& reply : replies)
        QVERIFY(reply.endsWith('\r') && reply.count('\r') == 1);
    QCOMPARE(device.display().size(), QSize(128, 64));
}

QTEST_GUILESS_MAIN(tst_SimDevice)
#include "tst_simdevice.moc"
