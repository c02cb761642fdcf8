/*
 * Checks where a window of 544 by 320 goes next to the terminal's: right of it, else below, else
 * left or above, with a gap of 8, and failing all these in the screen corner that hides least of
 * the terminal. Each row gives the screen, the terminal's rectangle and the expected top left
 * point.
 */
#include "sim/DisplayPlace.h"

#include <QtTest>

// The simulator's display beside the terminal's window, on screens of any size.
class tst_DisplayPlace final : public QObject {
    Q_OBJECT
private slots:
    void placeBeside_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("terminal");
        QTest::addColumn<QPoint>("place");
        const QRect terminal(200, 150, 600, 400);
        QTest::newRow("right, where there is room")
            << QRect(0, 0, 1920, 1080) << terminal << QPoint(808, 150);
        // The right edge is -1280 + 2880 = 1600, not the width, and 808 + 544 = 1352 fits before
        // it.
        QTest::newRow("on a second screen to the left of the first")
            << QRect(-1280, 0, 1280 + 1600, 900) << terminal << QPoint(808, 150);
        QTest::newRow("below, where the right is too narrow")
            << QRect(0, 0, 1280, 1024) << terminal << QPoint(200, 558);
        // Right would end at 1308 + 544 = 1852 of 1400, below at 508 + 320 = 828 of 600. Left
        // starts at 700 - 8 - 544 = 148.
        QTest::newRow("left, where neither right nor below has room")
            << QRect(0, 0, 1400, 600) << QRect(700, 100, 600, 400) << QPoint(148, 100);
        QTest::newRow("above, where it alone has room")
            << QRect(0, 0, 900, 1000) << QRect(100, 500, 600, 400) << QPoint(100, 172);
        // Each side, kept on the screen, covers more of the terminal than this corner.
        QTest::newRow("no room anywhere: the corner that covers least")
            << QRect(0, 0, 1024, 768) << QRect(193, 108, 600, 439) << QPoint(480, 448);
        QTest::newRow("a screen with a panel on its left")
            << QRect(64, 0, 1216, 1024) << QRect(193, 108, 600, 439) << QPoint(193, 555);
        QTest::newRow("a screen smaller than the window")
            << QRect(0, 0, 500, 300) << terminal << QPoint(0, 0);
    }
    void placeBeside() {
        QFETCH(QRect, screen);
        QFETCH(QRect, terminal);
        QFETCH(QPoint, place);
        const QSize size(544, 320);
        // The leading :: is needed, since this slot hides the free function of the same name.
        QCOMPARE(::placeBeside(screen, terminal, size), place);
    }
};

QTEST_MAIN(tst_DisplayPlace)
#include "tst_displayplace.moc"
