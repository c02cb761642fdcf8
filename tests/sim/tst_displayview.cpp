#include "sim/DisplayView.h"
#include "sim/SimDevice.h"

#include <QtTest>

class TstDisplayView final : public QObject {
    Q_OBJECT
private slots:
    void showsEachPixelAsASolidSquare();
};

void TstDisplayView::showsEachPixelAsASolidSquare() {
    SimDevice device;
    // Pixels (3, 0) and (127, 63).
    QVERIFY(device.receive(QByteArrayView("5da1\r5\xe0\xa0\x31\r")).displayChanged);
    DisplayView view(device.display());
    QCOMPARE(view.size(), QSize(512, 256));

    const QImage shown = view.grab().toImage();
    QCOMPARE(shown.size(), QSize(512, 256));
    const auto dark = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 128; };
    for (int y = 0; y < 4; ++y) {
        for (int x = 12; x < 16; ++x)
            QVERIFY2(dark(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QVERIFY(!dark(11, y));
        QVERIFY(!dark(16, y));
    }
    QVERIFY(!dark(12, 4));
    QVERIFY(dark(508, 252) && dark(511, 255));
    QVERIFY(!dark(507, 255) && !dark(511, 251));
}

QTEST_MAIN(TstDisplayView)
#include "tst_displayview.moc"
