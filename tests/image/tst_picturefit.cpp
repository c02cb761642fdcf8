/*
 * Checks how a picture of any size becomes the 128x64 black and white one of the display. Two
 * tables of pictures, options and expected bitmap texts go through fitPicture() and are compared
 * exactly, with small helpers building each of the three. Dithering is judged by its share of dark
 * pixels on grey ramps and by checksums on a photo. The remaining tests hand the BMP output to a
 * loader and to Qt, and compare PictureFitter with fitPicture() over combinations of options.
 */
#include "image/BitmapText.h"
#include "image/PictureFit.h"

#include "support/BmpFixture.h"
#include "support/LoaderRig.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(FitOptions)

namespace {

using PixelRule = std::function<bool(int x, int y)>; // true: the pixel is dark

// The bitmap text in which the pixels `dark` names are "0".
QByteArray textWhere(const PixelRule& dark) {
    // Rows run from the top, 128 digits and a CR LF each, so the text is 64 * 130 = 8320 bytes
    // long and is compared byte for byte with bitmapText().
    QByteArray text;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x)
            text.append(dark(x, y) ? '0' : '1');
        text.append("\r\n");
    }
    return text;
}

// Through PNG bytes and back, as a picture from a file arrives.
QImage viaPng(const QImage& image) { return QImage::fromData(encodedByQt(image, "PNG"), "PNG"); }

QImage greyImage(int grey, int width = 128, int height = 64) {
    return filledImage(QColor(grey, grey, grey), width, height);
}

// The colour under the alpha is black, so over white the alpha alone decides the grey: 255 minus
// alpha.
QImage transparentBlack(int alpha) {
    QImage image(128, 64, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, alpha));
    return image;
}

// Squares of `side` pixels, the top left one black.
QImage checkerboard(int width, int height, int side) {
    // x / side and y / side count the squares, and an even sum is black. At 256x64 with a side of
    // 64 the columns read black, white, black, white.
    QImage image = filledImage(Qt::white, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / side + y / side) % 2 == 0)
                image.setPixelColor(x, y, Qt::black);
    return image;
}

// Columns of three black pixels and one white: a quarter of each group light.
QImage quarterLightColumns(int width, int height) {
    // White starts at column 3, so columns 0 to 3 form the first group. The share is a full
    // quarter only if the width is a multiple of 4.
    QImage image = filledImage(Qt::black, width, height);
    for (int x = 3; x < width; x += 4)
        for (int y = 0; y < height; ++y)
            image.setPixelColor(x, y, Qt::white);
    return image;
}

// A black band across the top and bottom quarters of a square, white between.
QImage bandedSquare() {
    // Rows 16 to 47 are white, which is just the middle half that filling keeps of a square.
    QImage image = filledImage(Qt::white, 64, 64);
    QPainter painter(&image);
    painter.fillRect(0, 0, 64, 16, Qt::black);
    painter.fillRect(0, 48, 64, 16, Qt::black);
    return image;
}

// Grey rising from `low` at the left to `high` at the right, the same in every row.
QImage ramp(int low, int high) {
    QImage image(128, 64, QImage::Format_RGB32);
    for (int x = 0; x < 128; ++x) {
        // Rounds (high - low) * x / 127 to the nearest in whole numbers, by doubling both parts
        // and adding half the divisor. From 0 to 255, column 64 gives (32640 + 127) / 254 = 129
        // and column 127 gives 255.
        const int grey = low + ((high - low) * x * 2 + 127) / 254;
        for (int y = 0; y < 64; ++y)
            image.setPixel(x, y, qRgb(grey, grey, grey));
    }
    return image;
}

// Returns 0 for white and 1 for black. It reads the top row alone, which is enough for a ramp,
// whose rows are alike. qGray() has weights of its own, yet where red, green and blue are equal it
// returns that grey unchanged.
double meanDarkness(const QImage& image) {
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += 1.0 - qGray(image.pixel(x, 0)) / 255.0;
    return sum / image.width();
}

// Sets the dithering even when it is None, so the exact texts expected below do not hang on what
// FitOptions starts with.
FitOptions with(Placement placement, Dithering dithering = Dithering::None) {
    FitOptions options;
    options.placement = placement;
    options.dithering = dithering;
    return options;
}

// Stretch is the default here because it leaves no letterbox: a plain picture of any shape then
// gives one uniform text.
FitOptions thresholdAt(int threshold, Placement placement = Placement::Stretch) {
    FitOptions options = with(placement);
    options.threshold = threshold;
    return options;
}

// Placement stays as FitOptions has it, which does not matter to the callers: their pictures are
// 128x64 or there is none at all. The threshold stays too, and the rows with alpha count on it to
// make grey 128 light and 127 dark.
FitOptions over(Background background) {
    FitOptions options;
    options.background = background;
    return options;
}

FitOptions inverted(int threshold = 128) {
    FitOptions options = thresholdAt(threshold);
    options.invert = true;
    return options;
}

const PixelRule allDark = [](int, int) { return true; };
const PixelRule allLight = [](int, int) { return false; };

const QString photo = QFINDTESTDATA("data/photo.png");

// The photo test pairs this list with its checksums by position, so the order here and there has
// to stay the same.
const Dithering everyDithering[] = {Dithering::None, Dithering::FloydSteinberg, Dithering::Atkinson,
                                    Dithering::JarvisJudiceNinke, Dithering::Bayer4x4};

// Labels the data rows. The switch has no default, so a compiler that warns about unhandled
// enumerators points here when a dithering is added.
const char* ditheringName(Dithering dithering) {
    switch (dithering) {
    case Dithering::None:
        return "none";
    case Dithering::FloydSteinberg:
        return "Floyd-Steinberg";
    case Dithering::Atkinson:
        return "Atkinson";
    case Dithering::JarvisJudiceNinke:
        return "Jarvis-Judice-Ninke";
    case Dithering::Bayer4x4:
        return "Bayer 4x4";
    }
    return "?";
}

} // namespace

class tst_PictureFit final : public QObject {
    Q_OBJECT

private slots:
    void knownAnswers_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<FitOptions>("options");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("white PNG")
            << viaPng(filledImage(Qt::white)) << FitOptions() << uniformText('1');
        QTest::newRow("black PNG")
            << viaPng(filledImage(Qt::black)) << FitOptions() << uniformText('0');
        // Each 2x2 square falls on exactly one display pixel, so nothing is averaged and the
        // pattern survives.
        QTest::newRow("checkerboard of 2x2, stretched")
            << checkerboard(256, 128, 2) << with(Placement::Stretch)
            << textWhere([](int x, int y) { return (x + y) % 2 == 0; });

        // A pixel is light when its grey is at least the threshold. So a threshold of 0 makes even
        // black light, and 255 leaves only pure white light.
        QTest::newRow("grey 127 at 128") << greyImage(127) << thresholdAt(128) << uniformText('0');
        QTest::newRow("grey 128 at 128") << greyImage(128) << thresholdAt(128) << uniformText('1');
        QTest::newRow("black at 0") << greyImage(0) << thresholdAt(0) << uniformText('1');
        QTest::newRow("white at 255") << greyImage(255) << thresholdAt(255) << uniformText('1');
        QTest::newRow("grey 254 at 255") << greyImage(254) << thresholdAt(255) << uniformText('0');
        // Rec. 601: pure red is grey 76, pure green 150, pure blue 29.
        QTest::newRow("red 76 at 76")
            << filledImage(Qt::red) << thresholdAt(76) << uniformText('1');
        QTest::newRow("red 76 at 77")
            << filledImage(Qt::red) << thresholdAt(77) << uniformText('0');
        QTest::newRow("green 150 at 151")
            << filledImage(Qt::green) << thresholdAt(151) << uniformText('0');
        QTest::newRow("blue 29 at 29")
            << filledImage(Qt::blue) << thresholdAt(29) << uniformText('1');

        // Four pixels onto one, a quarter of them white: grey 64 exactly.
        QTest::newRow("average of 3 black, 1 white at 64")
            << quarterLightColumns(512, 64) << thresholdAt(64) << uniformText('1');
        QTest::newRow("average of 3 black, 1 white at 65")
            << quarterLightColumns(512, 64) << thresholdAt(65) << uniformText('0');
        // Overlaps of parts of pixels must still add up to the grey of a plain picture.
        QTest::newRow("grey 127 from 333x77")
            << greyImage(127, 333, 77) << thresholdAt(128) << uniformText('0');
        // With 333 columns on 128, each display pixel takes about 2.6 of them. If the parts added
        // up to slightly less than a whole, grey 128 could drop to 127 and turn dark; slightly
        // more, and 127 could turn light.
        QTest::newRow("grey 128 from 333x77")
            << greyImage(128, 333, 77) << thresholdAt(128) << uniformText('1');
        QTest::newRow("grey 128 from 37x5, enlarged")
            << greyImage(128, 37, 5) << thresholdAt(128) << uniformText('1');
        QTest::newRow("grey 127 from 4000x3000")
            << greyImage(127, 4000, 3000) << thresholdAt(128) << uniformText('0');

        QTest::newRow("white inverted") << filledImage(Qt::white) << inverted() << uniformText('0');
        QTest::newRow("black inverted") << filledImage(Qt::black) << inverted() << uniformText('1');
        // 255 - 127 = 128 and 255 - 128 = 127, so inverting swaps the two greys on either side of
        // the threshold.
        QTest::newRow("grey 127 inverted is 128")
            << greyImage(127) << inverted(128) << uniformText('1');
        QTest::newRow("grey 128 inverted is 127")
            << greyImage(128) << inverted(128) << uniformText('0');

        // At alpha 0 the stored black must not show: the background alone decides.
        QTest::newRow("transparent PNG over white")
            << viaPng(transparentBlack(0)) << over(Background::White) << uniformText('1');
        QTest::newRow("transparent PNG over black")
            << viaPng(transparentBlack(0)) << over(Background::Black) << uniformText('0');
        // Black at alpha 127 over white is grey 128, at alpha 128 grey 127.
        QTest::newRow("black, alpha 127, over white")
            << viaPng(transparentBlack(127)) << over(Background::White) << uniformText('1');
        QTest::newRow("black, alpha 128, over white")
            << viaPng(transparentBlack(128)) << over(Background::White) << uniformText('0');
        // The same pixels stored premultiplied must come out the same, as grey 127 and dark.
        QTest::newRow("black, alpha 128, premultiplied, over white")
            << transparentBlack(128).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            << over(Background::White) << uniformText('0');
        // Inverting applies to the picture, not to the background that shows through it. Were the
        // blend of the two inverted instead, this white would turn dark.
        FitOptions invertedOverWhite = over(Background::White);
        invertedOverWhite.invert = true;
        QTest::newRow("transparent, inverted, keeps its white background")
            << transparentBlack(0) << invertedOverWhite << uniformText('1');

        // A null image has no pixels to average and a size of zero, yet the result is still a
        // whole display of background.
        QTest::newRow("no picture at all is the background")
            << QImage() << over(Background::Black) << uniformText('0');
    }
    void knownAnswers() {
        QFETCH(QImage, picture);
        QFETCH(FitOptions, options);
        QFETCH(QByteArray, text);
        QCOMPARE(fitPicture(picture, options).bitmapText(), text);
    }

    void placement_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<FitOptions>("options");
        QTest::addColumn<QByteArray>("text");

        const QImage redSquare = filledImage(Qt::red, 64, 64);
        // The square already has the display's height, so it keeps its size and is centred: (128 -
        // 64) / 2 = 32. Red is grey 76 and comes out dark against the white.
        QTest::newRow("square fitted: 32 columns of background each side")
            << redSquare << with(Placement::Fit)
            << textWhere([](int x, int) { return x >= 32 && x < 96; });
        // Filling doubles the square to 128x128 and cuts 32 rows off the top and the bottom. Those
        // are just the black bands, 16 * 2 = 32 rows each, so only white is left.
        QTest::newRow("square filled: the middle half of its rows")
            << bandedSquare() << with(Placement::Fill) << textWhere(allLight);
        QTest::newRow("square stretched: all of its rows")
            << bandedSquare() << with(Placement::Stretch)
            << textWhere([](int, int y) { return y < 16 || y >= 48; });
        // The border is dark here too, so only the white middle of the square stays light, 64
        // columns by 32 rows.
        QTest::newRow("square fitted over black")
            << bandedSquare() << FitOptions{Placement::Fit, Background::Black}
            << textWhere([](int x, int y) { return x < 32 || x >= 96 || y < 16 || y >= 48; });
        // Halved to 128x32, the picture leaves (64 - 32) / 2 = 16 rows above and below.
        QTest::newRow("4:1 fitted: 16 rows of background above and below")
            << filledImage(Qt::black, 256, 64) << with(Placement::Fit)
            << textWhere([](int, int y) { return y >= 16 && y < 48; });
        // The height fits as it is, so 64 columns are cut off each side. Of the squares black,
        // white, black, white the middle two remain, with the white one at the left.
        QTest::newRow("4:1 filled: the middle half of its columns")
            << checkerboard(256, 64, 64) << with(Placement::Fill)
            << textWhere([](int x, int) { return x >= 64; });
        // In proportion the height would be 128 / 1000 = 0.128 of a row, which must not round to
        // nothing. The single row lies at (64 - 1) / 2 = 31, rounded down.
        QTest::newRow("a line 1000x1 fitted keeps one row")
            << filledImage(Qt::black, 1000, 1) << with(Placement::Fit)
            << textWhere([](int, int y) { return y == 31; });
        QTest::newRow("one pixel fitted is a centred square")
            << filledImage(Qt::black, 1, 1) << with(Placement::Fit)
            << textWhere([](int x, int) { return x >= 32 && x < 96; });
        // A threshold of 0 makes the whole picture light. The black border would turn light as
        // well if it went through the threshold.
        FitOptions threshold0 = thresholdAt(0, Placement::Fit);
        threshold0.background = Background::Black;
        QTest::newRow("the letterbox ignores the threshold")
            << redSquare << threshold0 << textWhere([](int x, int) { return x < 32 || x >= 96; });
        // Grey 128 is light at the picture's first pixel and leaves an error of 128 - 255 = -127.
        // Seven sixteenths of that go to the right neighbour, 128 - 55.6 = 72.4, which comes out
        // dark, and so the two alternate. None of the error may reach the white on either side.
        FitOptions ditheredFit = with(Placement::Fit, Dithering::FloydSteinberg);
        QTest::newRow("dithering leaves the letterbox plain")
            << greyImage(128, 64, 64) << ditheredFit
            << textWhere([](int x, int y) { return x >= 32 && x < 96 && (x + y) % 2 == 1; });
    }
    void placement() {
        QFETCH(QImage, picture);
        QFETCH(FitOptions, options);
        QFETCH(QByteArray, text);
        QCOMPARE(fitPicture(picture, options).bitmapText(), text);
    }

    void ditheringKeepsTheRampsDarkness_data() {
        QTest::addColumn<Dithering>("dithering");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<double>("shift"); // how much darker than the ramp it may be, at most
        for (const Dithering dithering : everyDithering) {
            // Without dithering the dark share follows the threshold, not the mean grey: at 128 a
            // ramp from 0 to 127 would be wholly dark.
            if (dithering == Dithering::None)
                continue;
            // The full range, its dark half, its light half and a short dark stretch, so that
            // error lost near black or near white shows.
            for (const auto& [low, high] :
                 {std::pair(0, 255), std::pair(0, 127), std::pair(128, 255), std::pair(40, 90)}) {
                // Atkinson passes on only six eighths of the error by design: it
                // keeps the darkness of a ramp around the middle grey only, and
                // makes a dark one darker and a light one lighter.
                const bool skewed = dithering == Dithering::Atkinson && (low > 0 || high < 255);
                // A ramp from 0 to 127 has a mean darkness of about 0.75, so its dark share may
                // lie between 0.75 and 0.85. One from 128 to 255 has about 0.25 and may lie
                // between 0.15 and 0.25.
                const double shift = !skewed ? 0.0 : high <= 127 ? 0.10 : -0.10;
                QTest::addRow("%s, %d to %d", ditheringName(dithering), low, high)
                    << dithering << low << high << shift;
            }
        }
    }
    void ditheringKeepsTheRampsDarkness() {
        QFETCH(Dithering, dithering);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(double, shift);
        const QImage picture = ramp(low, high);
        const MonoPicture result = fitPicture(picture, with(Placement::Stretch, dithering));
        // The cast keeps this from being a division in whole numbers, which would give 0 for
        // anything but a fully dark picture.
        const double share = result.darkCount() / double(128 * 64);
        const double darkness = meanDarkness(picture);
        // Kept in a variable because QVERIFY2 is given a bare pointer into it.
        const QByteArray figures = QStringLiteral("dark share %1, the ramp's darkness %2")
                                       .arg(share)
                                       .arg(darkness)
                                       .toLatin1();
        // Comparing exactly works because the shift comes straight from literals and is not
        // computed. The 0.04 allows about 327 of the 8192 pixels either way.
        if (shift == 0.0) {
            QVERIFY2(qAbs(share - darkness) <= 0.04, figures.constData());
        } else {
            // Between the ramp's darkness and the ramp's darkness shifted.
            QVERIFY2(qMin(darkness, darkness + shift) <= share
                         && share <= qMax(darkness, darkness + shift),
                     figures.constData());
        }
    }

    // Any change to the reduction or the dithering shows here; look at the
    // pictures before taking new sums.
    void eachDitheringOfAPhotoIsStable_data() {
        QTest::addColumn<FitOptions>("options");
        QTest::addColumn<QByteArray>("sha1");
        // In the order of everyDithering. Each is the SHA-1 of the bitmap text, line ends
        // included, not of an image file.
        const QByteArray sums[] = {
            "6f0982ab3eb5507e6ca59cb7016493d52b5dfb8b", "5f201f956f69f4ee37a711ee93ac2b58a6eb66a8",
            "3dbb2e7bb7a634e19a550d690b2d4e0df2c84c83", "5925a35fad31035d1e5e0522d3cb335567b0695f",
            "1859758bea06b73d281e2e4da57f147777d9e45a"};
        for (int i = 0; i < 5; ++i)
            QTest::newRow(ditheringName(everyDithering[i]))
                << with(Placement::Fit, everyDithering[i]) << sums[i];
        // This row moves placement, background, threshold and inversion together, which the rows
        // above hold fixed.
        QTest::newRow("filled, over black, inverted, at 100, Jarvis-Judice-Ninke")
            << FitOptions{Placement::Fill, Background::Black, 100, Dithering::JarvisJudiceNinke,
                          true}
            << QByteArray("f61fb7a01243d35cb45da8d3962b60c5c26fcac8");
    }
    void eachDitheringOfAPhotoIsStable() {
        QFETCH(FitOptions, options);
        QFETCH(QByteArray, sha1);
        const QImage picture(photo);
        // A photo that is not found or cannot be decoded gives a null image of size 0x0. That
        // stops the test here rather than at a puzzling checksum.
        QCOMPARE(picture.size(), QSize(160, 120));
        const QByteArray text = fitPicture(picture, options).bitmapText();
        QCOMPARE(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex(), sha1);
    }

    void bmpFileIsTheOneTheLoaderTakes() {
        FitOptions options = with(Placement::Fit, Dithering::Atkinson);
        const MonoPicture result = fitPicture(QImage(photo), options);
        const QByteArray bmp = result.bmpFile();
        QCOMPARE(bmp.size(), bmpFileSize);
        // Pixels start after the 14 bytes of file header and 40 of info header. Stepping by 3
        // works across the ends of rows because 128 * 3 = 384 bytes is a multiple of 4, so a BMP
        // row needs no padding.
        for (qsizetype i = 54; i < bmp.size(); i += 3) {
            const QByteArray pixel = bmp.mid(i, 3);
            QVERIFY2(pixel == QByteArray(3, '\0') || pixel == QByteArray(3, '\xff'),
                     qPrintable(QStringLiteral("pixel at byte %1").arg(i)));
        }
        // A wholly dark or wholly light picture would pass the comparisons below even with its
        // pixels in the wrong order.
        QVERIFY(result.darkCount() > 0 && result.darkCount() < 128 * 64);
        // Built anew from isDark(), so bitmapText() is checked against the single pixels. The same
        // text then serves to check what the loader read.
        const QByteArray text = textWhere([&](int x, int y) { return result.isDark(x, y); });
        QCOMPARE(result.bitmapText(), text);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fitted.bmp"));
        writeFile(path, bmp);
        LoaderRig rig;
        rig.load(path);
        // The refusal is compared first: if the loader turns the file down, the failure shows its
        // words rather than two long texts that differ.
        QCOMPARE(rig.refusal(), QString());
        QCOMPARE(rig.bitmapText(), text);
        // Qt reads it as the same picture too.
        const QImage read(path);
        // Images of different formats compare unequal even with the same pixels, so both sides are
        // brought to RGB32. Going through Format_Mono loses nothing, as the pixels are already
        // pure black or white.
        QCOMPARE(read.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_RGB32),
                 result.image().convertToFormat(QImage::Format_RGB32));
    }

    // The dialog's fitter keeps only what it reduced: every option's result is the
    // converter's, without the picture.
    void fitterAnswersEveryOptionWithoutThePicture() {
        QImage picture(photo);
        const PictureFitter fitter(picture);
        // Copies of a QImage share their pixels, and isDetached() tells whether this one is the
        // sole holder. A copy kept inside the fitter would make it false.
        QVERIFY2(picture.isDetached(), "the fitter holds on to the picture");
        for (const Placement placement : {Placement::Fit, Placement::Fill, Placement::Stretch})
            for (const Background background : {Background::White, Background::Black})
                for (const Dithering dithering : everyDithering)
                    for (const bool invert : {false, true}) {
                        // There are 3 * 2 * 5 * 2 = 60 combinations. The fitter gets the options
                        // alone, while fitPicture() starts from the picture again each time. A
                        // threshold of 100, away from the middle, lets a fitter that overlooks it
                        // show.
                        const FitOptions options{placement, background, 100, dithering, invert};
                        QCOMPARE(fitter.fit(options), fitPicture(picture, options));
                    }
    }
};

QTEST_MAIN(tst_PictureFit)
#include "tst_picturefit.moc"
