/*
 * Checks the simulator's window: how its title is put together, that it opens to the right of the
 * terminal's window with the tops level, and that a display pixel is painted as a four by four
 * square inside a grey bezel. The painting test sends bytes to a SimDevice, grabs a view of its
 * display as an image and reads single points of it.
 */
#include "app/Main.h"
#include "sim/DisplayView.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"
#include "support/FakeDeviceLister.h"

#include <QtTest>

class tst_DisplayView final : public QObject {
    Q_OBJECT
private slots:
    void showsEachPixelAsASolidSquare();
    void titleNamesTheProgramOnce_data();
    void titleNamesTheProgramOnce();
    void standsBesideTheTerminal();
};

void tst_DisplayView::titleNamesTheProgramOnce_data() {
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("title");
    QTest::newRow("the default port") << QString(SimOptions::defaultName) << "glcdterm-sim";
    QTest::newRow("a port of its own name") << "bench"
                                            << "glcdterm-sim: bench";
}

void tst_DisplayView::titleNamesTheProgramOnce() {
    QFETCH(QString, portName);
    QFETCH(QString, title);
    QCOMPARE(DisplayView::titleFor(portName), title);
}

void tst_DisplayView::standsBesideTheTerminal() {
    Main terminal(std::make_unique<FakeDeviceLister>());
    terminal.show();
    const QRect terminalPlace = terminal.frameGeometry();
    SimDevice device;
    DisplayView view(device.display());
    view.move(DisplayView::screenPlace());
    view.show();
    const QRect place = view.frameGeometry();
    // right() is the last column inside the frame, so the view must start at least one column past
    // it.
    QVERIFY2(
        place.left() > terminalPlace.right(),
        qPrintable(QStringLiteral("%1 against %2").arg(place.left()).arg(terminalPlace.right())));
    QCOMPARE(place.top(), terminalPlace.top());
}

void tst_DisplayView::showsEachPixelAsASolidSquare() {
    // Declared before the view and so destroyed after it: the device outlives the view that shows
    // its display.
    SimDevice device;
    // Pixels (3, 0) and (127, 63).
    QVERIFY(device.receive(QByteArrayView("5da1\r5\xe0\xa0\x31\r")).displayChanged);
    DisplayView view(device.display());
    constexpr int bezel = DisplayView::bezel;
    QCOMPARE(view.size(), QSize(512 + 2 * bezel, 256 + 2 * bezel));

    const QImage shown = view.grab().toImage();
    // Dark, light or the bezel's grey, at a point of the display scaled four times.
    const auto gray = [&](int x, int y) { return qGray(shown.pixel(bezel + x, bezel + y)); };
    // Pixel (3, 0) covers 12 to 15 across and 0 to 3 down. Columns 11 and 16 and row 4 belong to
    // its light neighbours.
    for (int y = 0; y < 4; ++y) {
        for (int x = 12; x < 16; ++x)
            QVERIFY2(gray(x, y) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QCOMPARE(gray(11, y), 255);
        QCOMPARE(gray(16, y), 255);
    }
    QCOMPARE(gray(12, 4), 255);
    // Pixel (127, 63) runs from (508, 252) to (511, 255), the last point of the display.
    QCOMPARE(gray(508, 252), 0);
    QCOMPARE(gray(511, 255), 0);
    QCOMPARE(gray(507, 255), 255);
    QCOMPARE(gray(511, 251), 255);
    // One step outside the display, on the left, the right and the bottom, is already bezel.
    QCOMPARE(gray(-1, 0), 0x80);
    QCOMPARE(gray(512, 255), 0x80);
    QCOMPARE(gray(511, 256), 0x80);
}

QTEST_MAIN(tst_DisplayView)
#include "tst_displayview.moc"
