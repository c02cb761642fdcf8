/*
 * Checks the simulator's window in this process, without the program around it: its title, its
 * place on a screen and how it draws the display. Titles and places come from static functions, so
 * those tests need no view; the placement test holds the constants for the terminal's window
 * against a real Main. The drawing test feeds bytes to a SimDevice, hands its display to a
 * DisplayView and reads the grabbed picture back point by point.
 */
#include "app/Main.h"
#include "base/MainPlace.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"
#include "sim/widgets/DisplayView.h"
#include "support/FakeDeviceLister.h"

#include <QtTest>

class tst_DisplayView final : public QObject {
    Q_OBJECT
private slots:
    void showsEachPixelAsASolidSquare();
    void titleNamesTheProgramOnce_data();
    void titleNamesTheProgramOnce();
    void standsBesideTheTerminal_data();
    void standsBesideTheTerminal();
    void staysOnASmallScreen_data();
    void staysOnASmallScreen();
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

void tst_DisplayView::standsBesideTheTerminal_data() {
    QTest::addColumn<QRect>("screen");
    QTest::newRow("a wide screen") << QRect(0, 0, 1920, 1080);
    // Two screens side by side as one area, x from -1280 to 1599. The terminal's place does not
    // start at the area's left edge, and coordinates may be negative.
    QTest::newRow("a second screen to the left") << QRect(-1280, 0, 1280 + 1600, 900);
    QTest::newRow("1280 wide") << QRect(0, 0, 1280, 1024);
}

// Where there is room, clear of the terminal's window as it stands, frames
// counted, and of all a window manager's frame can make it cover.
void tst_DisplayView::standsBesideTheTerminal() {
    QFETCH(QRect, screen);
    Main terminal(std::make_unique<FakeDeviceLister>());
    terminal.show();
    const QRect terminalPlace = terminal.frameGeometry();
    // Placement relies on constants, not on the live window, so they are checked first against a
    // terminal really shown. Should its window outgrow them, this fails rather than the placement
    // check below.
    QVERIFY(mainWindowReach.contains(terminalPlace));
    QVERIFY2(terminal.geometry().width() == mainClientArea.width()
                 && terminal.geometry().height() - mainClientArea.height() <= mainMenuBarAllowance,
             "the terminal's window is larger than its place allows for");
    // The display at four times its size, 512 by 256, with 8 on each side.
    const QSize size(528, 272);
    // The place is that of the frame's top left corner, so the window's size is grown by what a
    // frame may add before it is held against the terminal and the screen.
    const QRect framed(DisplayView::screenPlace(screen, size), size.grownBy(windowFrameAllowance));
    QVERIFY2(
        !framed.intersects(mainWindowReach),
        qPrintable(
            QStringLiteral("(%1, %2) covers the terminal").arg(framed.left()).arg(framed.top())));
    QVERIFY(screen.contains(framed));
}

// Where there is not, whole on the screen.
void tst_DisplayView::staysOnASmallScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1024 wide") << QRect(0, 0, 1024, 768);
    QTest::newRow("800 wide") << QRect(0, 0, 800, 600);
}

void tst_DisplayView::staysOnASmallScreen() {
    QFETCH(QRect, screen);
    // Nothing is asked about the terminal here: on such a screen the window may cover it, but no
    // part of the window, frame included, may lie outside.
    const QSize size(528, 272);
    const QPoint place = DisplayView::screenPlace(screen, size);
    QVERIFY(screen.contains(QRect(place, size.grownBy(windowFrameAllowance))));
}

void tst_DisplayView::showsEachPixelAsASolidSquare() {
    // Coordinates are sent with 97 added: "d" is 100 and gives 3, 0xe0 is 224 and gives 127, 0xa0
    // is 160 and gives 63. The final "1" is written \x31 because a plain 1 would be read as a
    // further digit of the hex escape before it.
    SimDevice device;
    // Pixels (3, 0) and (127, 63).
    QVERIFY(device.receive(QByteArrayView("5da1\r5\xe0\xa0\x31\r")).displayChanged);
    DisplayView view(device.display());
    constexpr int bezel = DisplayView::bezel;
    QCOMPARE(view.size(), QSize(512 + 2 * bezel, 256 + 2 * bezel));

    const QImage shown = view.grab().toImage();
    // Dark, light or the bezel's grey, at a point of the display scaled four times.
    const auto gray = [&](int x, int y) { return qGray(shown.pixel(bezel + x, bezel + y)); };
    // Pixel (3, 0) covers x 12 to 15 and y 0 to 3. All sixteen points must be black and the
    // neighbours on both sides white, so neither a gap nor a smoothed edge passes.
    for (int y = 0; y < 4; ++y) {
        for (int x = 12; x < 16; ++x)
            QVERIFY2(gray(x, y) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QCOMPARE(gray(11, y), 255);
        QCOMPARE(gray(16, y), 255);
    }
    QCOMPARE(gray(12, 4), 255);
    // Pixel (127, 63) fills 508 to 511 by 252 to 255, the last corner of the display: one step
    // left or up is white, one step beyond is the bezel.
    QCOMPARE(gray(508, 252), 0);
    QCOMPARE(gray(511, 255), 0);
    QCOMPARE(gray(507, 255), 255);
    QCOMPARE(gray(511, 251), 255);
    QCOMPARE(gray(-1, 0), 0x80);
    QCOMPARE(gray(512, 255), 0x80);
    QCOMPARE(gray(511, 256), 0x80);
}

// Widgets need an application object with a GUI, which the guiless main would not create.
QTEST_MAIN(tst_DisplayView)
#include "tst_displayview.moc"
