/*
 * Checks that a picture of many megapixels is read at a reduced size and still fits the 128x64
 * display as the whole picture would. The tests write their pictures into one temporary folder,
 * read them back with readPicture() and, for the reduced ones, compare the size with what the
 * first test pins down for readingSize(). The closest check scales both the reduced and the whole
 * picture with ScaledPicture and measures how far their greys lie apart. The last test covers a
 * file whose header claims more than can be held.
 */
#include "image/PictureFile.h"
#include "image/PictureFit.h"
#include "image/ReadingSize.h"
#include "image/ScaledPicture.h"

#include "support/FailureText.h"
#include "support/MadeUpPhoto.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// Test columns carry their values in a QVariant, which has to know the type before addColumn() and
// QFETCH can use it.
Q_DECLARE_METATYPE(Placement)

namespace {

// A made-up photo crossed by sharp black bars and lines a few pixels wide,
// whose edges fall anywhere on a reduced pixel.
QImage photo(int width, int height) {
    QImage image = madeUpPhoto(width, height);
    QPainter painter(&image);
    // The bars take the second, fourth and sixth sevenths of the width: at 4000 wide they start at
    // 571, 1714 and 2857.
    for (int band = 1; band < 7; band += 2)
        painter.fillRect(width * band / 7, height / 13, width / 7, height * 2 / 13, Qt::black);
    // The step of 97 meets the reduced pixels at changing offsets: from 4000 down to 2048, the
    // line at 97 lands at 49.66 and the one at 194 at 99.33.
    for (int x = 0; x < width; x += 97)
        painter.fillRect(x, 0, 3, height, Qt::black);
    for (int y = 0; y < height; y += 61)
        painter.fillRect(0, y, width, 2, Qt::black);
    return image;
}

// In grey levels: a single bad pixel shows in `largest`, a drift of the whole picture in `mean`.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// How far apart the grey of two reductions of one picture lies, over both
// backgrounds and both senses.
Difference difference(const ScaledPicture& a, const ScaledPicture& b) {
    Difference result;
    qint64 sum = 0;
    qint64 count = 0;
    for (const Background background : {Background::White, Background::Black})
        for (const bool invert : {false, true}) {
            // Both pictures need the same placement and area: the loop takes its length from the
            // first and indexes the second with it.
            const GreyPixels one = a.grey(background, invert);
            const GreyPixels other = b.grey(background, invert);
            for (size_t i = 0; i < one.size(); ++i) {
                const int apart = std::abs(int(one[i]) - int(other[i]));
                result.largest = std::max(result.largest, apart);
                sum += apart;
                ++count;
            }
        }
    // With no pixels this would be 0/0, not a number, and the caller's check of the mean would
    // fail rather than pass on nothing compared.
    result.mean = double(sum) / double(count);
    return result;
}

} // namespace

class tst_LargePicture final : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    QString path(const QString& name) const { return m_folder.filePath(name); }

private slots:
    // The picture shrinks until either its width reaches 2048 or its height 1024, sixteen times
    // the display's; one already at or under either figure is left alone. 8000x6000 goes by its
    // width, 6000 * 2048 / 8000 = 1536, while 20000x2000 goes by its height, 20000 * 1024 / 2000 =
    // 10240. The other side is rounded to the nearest: 8000 * 2048 / 6000 = 2730.67 gives 2731.
    void readingSizeKeepsEnoughForEveryPlacement_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("read");
        QTest::newRow("the display itself") << QSize(128, 64) << QSize(128, 64);
        QTest::newRow("just the least, 2:1") << QSize(2048, 1024) << QSize(2048, 1024);
        QTest::newRow("a phone's 48 MP, 4:3") << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("upright, 3:4") << QSize(6000, 8000) << QSize(2048, 2731);
        QTest::newRow("3:2, rounded") << QSize(6000, 4000) << QSize(2048, 1365);
        QTest::newRow("a panorama, by its height") << QSize(20000, 2000) << QSize(10240, 1024);
        QTest::newRow("narrow but high enough") << QSize(1000, 9000) << QSize(1000, 9000);
        QTest::newRow("wide but low enough") << QSize(9000, 400) << QSize(9000, 400);
        QTest::newRow("a line") << QSize(30000, 1) << QSize(30000, 1);
    }
    void readingSizeKeepsEnoughForEveryPlacement() {
        QFETCH(QSize, size);
        QFETCH(QSize, read);
        QCOMPARE(readingSize(size), read);
    }

    // Qt alone refuses these: their 192 MB at 4 bytes a pixel is over its 128 MB.
    void aCameraPhotoIsRead_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("JPEG") << QStringLiteral("jpg");
        QTest::newRow("PNG") << QStringLiteral("png");
    }
    void aCameraPhotoIsRead() {
        QFETCH(QString, format);
        const QString file = path(QStringLiteral("photo.") + format);
        {
            // White, a black square in the middle and a red stripe along the top.
            QImage full(8000, 6000, QImage::Format_RGB888);
            full.fill(Qt::white);
            QPainter painter(&full);
            painter.fillRect(3000, 2000, 2000, 2000, Qt::black);
            painter.fillRect(0, 0, 8000, 1000, Qt::red);
            // Painting ends before the image is saved, and the block ends before the file is read,
            // so the 144 MB of the full picture are freed by then.
            painter.end();
            QVERIFY(full.save(file));
        }
        const auto read = readPicture(file);
        QVERIFY2(read.ok(), qPrintable(failureText(read)));
        const QImage& picture = read.value();
        QCOMPARE(picture.size(), QSize(2048, 1536));
        // Each part is where it was, in its colour.
        const auto near = [](QRgb pixel, QRgb colour) {
            return std::abs(qRed(pixel) - qRed(colour)) < 8
                   && std::abs(qGreen(pixel) - qGreen(colour)) < 8
                   && std::abs(qBlue(pixel) - qBlue(colour)) < 8;
        };
        // One read pixel covers 8000 / 2048 = 3.90625 of the full picture's, so (1024, 768) is
        // (4000, 3000), the middle of the square. (100, 100) lies near (390, 390) in the stripe,
        // and (100, 768) in the white left of the square.
        QVERIFY(near(picture.pixel(1024, 768), qRgb(0, 0, 0)));
        QVERIFY(near(picture.pixel(100, 100), qRgb(255, 0, 0)));
        QVERIFY(near(picture.pixel(100, 768), qRgb(255, 255, 255)));
    }

    // The reduced read against the whole picture, on pictures Qt still reads whole.
    void aReducedReadFitsAsTheWholePictureDoes_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Placement>("placement");
        // Each size is over 2048 wide and over 1024 high, so each is reduced, 3001x1999 to
        // 2048x1364 for instance.
        for (const char* format : {"png", "jpg"})
            for (const QSize size : {QSize(4000, 3000), QSize(3001, 1999), QSize(2500, 7000)})
                for (const auto& [name, placement] :
                     {std::pair("fit", Placement::Fit), std::pair("fill", Placement::Fill),
                      std::pair("stretch", Placement::Stretch)})
                    QTest::addRow("%s %dx%d %s", format, size.width(), size.height(), name)
                        << QString::fromLatin1(format) << size << placement;
    }
    void aReducedReadFitsAsTheWholePictureDoes() {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(Placement, placement);
        const QString file =
            path(QStringLiteral("%1x%2.%3").arg(size.width()).arg(size.height()).arg(format));
        // The name holds size and format but not the placement, so the three placements of one
        // picture share a file that is written once.
        if (!QFile::exists(file))
            QVERIFY(photo(size.width(), size.height()).save(file, nullptr, 90));
        const auto read = readPicture(file);
        QVERIFY2(read.ok(), qPrintable(failureText(read)));
        const QImage& reduced = read.value();
        QCOMPARE(reduced.size(), readingSize(size));
        // Were nothing reduced, the row would compare the whole picture with itself and prove
        // nothing.
        QVERIFY(reduced.size() != size);
        // Read by Qt directly, past readPicture() and its reduction.
        const QImage whole = QImageReader(file).read();
        QCOMPARE(whole.size(), size);
        const ScaledPicture fromReduced(reduced, placement);
        const ScaledPicture fromWhole(whole, placement);
        // The areas come first: the greys are compared pixel by pixel, which means little if the
        // two pictures cover different parts of the display.
        QCOMPARE(fromReduced.area(), fromWhole.area());
        // Sharp lines across the border of two display pixels move by part of a
        // read pixel; Qt's scaling rounds down, by about a grey level in all.
        const Difference apart = difference(fromReduced, fromWhole);
        const QString figures =
            QStringLiteral("largest %1, mean %2").arg(apart.largest).arg(apart.mean);
        QVERIFY2(apart.largest <= 10 && apart.mean <= 1.5, qPrintable(figures));
    }

    // A header that asks for 1.6 GB: the picture is named too large, not broken.
    void aPictureTooLargeToHoldSaysSo() {
        const QString file = path(QStringLiteral("huge.ppm"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Only the header is large: 20000 x 20000 pixels of three bytes would take 1.2 GB, and
        // 3000 bytes follow. The file is thus cut short as well, and the message must still name
        // the size.
        out.write("P6\n20000 20000\n255\n" + QByteArray(3000, '\x7f'));
        // Closing writes out what is still buffered before readPicture() opens the file by its
        // name.
        out.close();
        const auto read = readPicture(file);
        QVERIFY(!read.ok());
        QCOMPARE(read.failure(),
                 file
                     + QStringLiteral(" cannot be read: it is too large (20000×20000 "
                                      "pixels)."));
    }
};

QTEST_GUILESS_MAIN(tst_LargePicture)
#include "tst_largepicture.moc"
