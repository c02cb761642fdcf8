/*
 * Tests the picture command at two levels: parsePictureCommand is called directly to check options
 * and messages, and the built program is run as a child process to check exit codes, output
 * streams and written files. Expected pictures come from calling fitPicture in the test process on
 * the same source image, so the program's output is compared with the converter's own result. BMP
 * output is also loaded through LoaderRig. All file tests share one temporary folder, and each
 * writes the input files it needs before starting the program.
 */
#include "image/PictureFit.h"
#include "support/FailureText.h"
#include "tools/picture/PictureCommand.h"

#include "support/BmpFixture.h"
#include "support/LoaderRig.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// QtTest stores table cells as QVariant, so a FitOptions column and its QFETCH need the type
// registered.
Q_DECLARE_METATYPE(FitOptions)

namespace {

// Builds a full argument list for the parser, program name included. runProgram takes its
// arguments without that name, because QProcess supplies it.
QStringList command(const QStringList& options) {
    return QStringList{QStringLiteral("glcdterm-picture"), QStringLiteral("in.png"),
                       QStringLiteral("out.bmp")}
           + options;
}

FitOptions options(Placement placement, Background background, int threshold, Dithering dithering,
                   bool invert) {
    return {placement, background, threshold, dithering, invert};
}

// exitCode stays -1 when no normal exit was seen, a value that none of the expected codes 0, 1 and
// 2 can match.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The real program, as a script runs it.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(GLCDTERM_PICTURE_PATH), arguments);
    // False both when the program could not start and when it runs past 30 seconds. The default
    // Run then fails the caller's exit code check instead of hanging the suite.
    if (!process.waitForFinished(30000))
        return {};
    // After a crash exitCode() has no meaning, so -1 takes its place. The process has ended by
    // now, so both reads return its complete output.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file that cannot be opened reads as empty, which still fails the comparisons here because the
// expected contents are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Something in every part of the picture, in colours and greys, with a transparent corner.
QImage colourfulPicture() {
    // The 3:2 shape differs from the 2:1 shape of the 128×64 result, so placement matters. The
    // transparent corner gives the background choice something to show through.
    QImage image(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgba(x * 255 / 299, y * 255 / 199, (x + y) % 256, x < 60 && y < 40 ? 0 : 255));
    return image;
}

} // namespace

// Q_OBJECT and the private slots let QtTest find the tests by name; a slot ending in _data
// supplies the rows for the slot without that ending. m_folder lasts as long as the object, so
// files left by one row are still there for the next.
class tst_PictureCommand final : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    QString path(const char* name) const { return m_folder.filePath(QLatin1StringView(name)); }

private slots:
    void optionsAreRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<FitOptions>("options");
        QTest::addColumn<bool>("text");
        QTest::newRow("defaults") << command({}) << FitOptions() << false;
        // Threshold 0 is the lowest accepted value, and each option value here is a separate
        // argument. The next row takes the other end, 255, in the --name=value form.
        QTest::newRow("every option")
            << command({"--fill", "--threshold", "0", "--dither", "floyd-steinberg", "--invert",
                        "--background", "black", "--text"})
            << options(Placement::Fill, Background::Black, 0, Dithering::FloydSteinberg, true)
            << true;
        QTest::newRow("stretch, 255, atkinson")
            << command({"--stretch", "--threshold=255", "--dither=atkinson"})
            << options(Placement::Stretch, Background::White, 255, Dithering::Atkinson, false)
            << false;
        QTest::newRow("fit, jjn") << command({"--fit", "--dither", "jjn"})
                                  << options(Placement::Fit, Background::White, 128,
                                             Dithering::JarvisJudiceNinke, false)
                                  << false;
        // Options may come before the two file names, which must still be read as input and
        // output.
        QTest::newRow("bayer, white, options first")
            << QStringList{"glcdterm-picture", "--dither", "bayer", "--background", "white",
                           "in.png",           "out.bmp"}
            << options(Placement::Fit, Background::White, 128, Dithering::Bayer4x4, false) << false;
    }
    void optionsAreRead() {
        QFETCH(QStringList, arguments);
        QFETCH(FitOptions, options);
        QFETCH(bool, text);
        const auto outcome = parsePictureCommand(arguments);
        QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
        QCOMPARE(outcome.value().input, QStringLiteral("in.png"));
        QCOMPARE(outcome.value().output, QStringLiteral("out.bmp"));
        QVERIFY(outcome.value().options == options);
        QCOMPARE(outcome.value().text, text);
    }

    // Rows hold only the middle of each message; the test adds the program name, the closing full
    // stop and the usage line.
    void mistakesAreNamed_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no files") << QStringList{"glcdterm-picture"} << "needs IN and OUT";
        QTest::newRow("one file") << QStringList{"glcdterm-picture", "in.png"}
                                  << "needs IN and OUT";
        // command() already gives two files, so more.bmp is the third and the one reported.
        QTest::newRow("three files") << command({"more.bmp"}) << "unexpected argument \"more.bmp\"";
        QTest::newRow("two placements")
            << command({"--fit", "--stretch"}) << "choose one of --fit, --fill and --stretch";
        QTest::newRow("threshold 256") << command({"--threshold", "256"})
                                       << "--threshold takes a number from 0 to 255, not \"256\"";
        QTest::newRow("threshold -1") << command({"--threshold=-1"})
                                      << "--threshold takes a number from 0 to 255, not \"-1\"";
        QTest::newRow("threshold not a number")
            << command({"--threshold", "half"})
            << "--threshold takes a number from 0 to 255, not \"half\"";
        QTest::newRow("unknown dithering")
            << command({"--dither", "floyd"})
            << "--dither takes none, floyd-steinberg, atkinson, jjn or bayer, not \"floyd\"";
        QTest::newRow("unknown background") << command({"--background", "grey"})
                                            << "--background takes white or black, not \"grey\"";
        // The name begins with the valid --dither, so this row fails if a longer name is accepted
        // for a known option.
        QTest::newRow("unknown option")
            << command({"--dither-all"}) << "unknown option --dither-all";
        QTest::newRow("value missing") << command({"--threshold"}) << "--threshold needs N";
        // Parsing alone rejects the output name, so neither file has to exist.
        QTest::newRow("a format it cannot write")
            << QStringList{"glcdterm-picture", "in.png", "out.xyz"}
            << "cannot write out.xyz: its extension names no picture format it can write (.bmp, "
               ".png, ...)";
        QTest::newRow("no extension")
            << QStringList{"glcdterm-picture", "in.png", "out"}
            << "cannot write out: its extension names no picture format it can write (.bmp, "
               ".png, ...)";
    }
    void mistakesAreNamed() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto outcome = parsePictureCommand(arguments);
        QVERIFY(!outcome.ok());
        // Exit code 2 means a mistake in the command line; a file that cannot be read or written
        // gives 1.
        QCOMPARE(outcome.failure().exitCode, 2);
        // A full stop is added only where the message lacks one. "needs IN and OUT" becomes "needs
        // IN and OUT.", and a message ending in "...)" gets one too, since its last character is
        // the bracket.
        QCOMPARE(outcome.failure().text,
                 QStringLiteral("glcdterm-picture: %1 Usage: glcdterm-picture [options] IN OUT\n")
                     .arg(message.endsWith(u'.') ? message : message + u'.'));
    }

    void helpTellsEveryOption() {
        const Run run = runProgram({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        // Each entry is searched for as a substring, and is also the failure message, so a missing
        // one is named.
        for (const char* option :
             {"Usage: glcdterm-picture [options] IN OUT", "--fit", "--fill", "--stretch",
              "--threshold <N>", "--dither <NAME>", "floyd-steinberg", "atkinson", "jjn", "bayer",
              "--invert", "--background", "--text", "--help", "--version"})
            QVERIFY2(run.out.contains(option), option);
    }

    void aMistakeGoesToTheErrorOutput() {
        const Run run = runProgram({QStringLiteral("only-one.png")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, QByteArray("glcdterm-picture: needs IN and OUT. "
                                     "Usage: glcdterm-picture [options] IN OUT\n"));
    }

    // The program's BMP, loaded through IMAGE, is the converter's picture.
    void roundTripThroughTheProgramAndTheLoader_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<FitOptions>("options");
        QTest::newRow("defaults") << QStringList() << FitOptions();
        QTest::newRow("fill, black, atkinson, invert")
            << QStringList{"--fill", "--background", "black", "--dither", "atkinson", "--invert"}
            << options(Placement::Fill, Background::Black, 128, Dithering::Atkinson, true);
        QTest::newRow("stretch, 90, bayer")
            << QStringList{"--stretch", "--threshold", "90", "--dither", "bayer"}
            << options(Placement::Stretch, Background::White, 90, Dithering::Bayer4x4, false);
    }
    void roundTripThroughTheProgramAndTheLoader() {
        QFETCH(QStringList, arguments);
        QFETCH(FitOptions, options);
        const QImage picture = colourfulPicture();
        QVERIFY(picture.save(path("in.png")));
        // PNG keeps the pixels exactly, so converting the image in memory must give the same
        // result as the program reading in.png.
        const QByteArray expected = fitPicture(picture, options).bitmapText();
        // A result all of one value could match by accident, so both values must occur before the
        // comparison counts.
        QVERIFY(expected.contains('0') && expected.contains('1'));

        const Run bmp = runProgram(QStringList{path("in.png"), path("out.bmp")} + arguments);
        QCOMPARE(bmp.exitCode, 0);
        QVERIFY(bmp.out.isEmpty() && bmp.err.isEmpty());
        LoaderRig rig;
        rig.load(path("out.bmp"));
        // Checked before the bitmap, so that a refused file shows the loader's reason and not just
        // a differing picture.
        QCOMPARE(rig.refusal(), QString());
        QCOMPARE(rig.bitmapText(), expected);

        // With --text the output is exactly the bitmapText() bytes, and the .txt name is accepted
        // although it is no picture format.
        const Run text =
            runProgram(QStringList{path("in.png"), path("out.txt"), "--text"} + arguments);
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(contents(path("out.txt")), expected);
    }

    // Whatever the format, the picture is the converter's: the BMP in the one
    // layout IMAGE loads, any other through Qt's writer.
    void writesTheFormatItsExtensionNames_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("format"); // as Qt's reader names it
        // The format is wrapped in QByteArray because QtTest turns a bare literal into a QString,
        // which would not match this column's type.
        QTest::newRow("bmp") << "out.bmp" << QByteArray("bmp");
        QTest::newRow("png") << "out.png" << QByteArray("png");
        QTest::newRow("PNG, in capitals") << "OUT.PNG" << QByteArray("png");
    }
    void writesTheFormatItsExtensionNames() {
        QFETCH(QString, output);
        QFETCH(QByteArray, format);
        QVERIFY(colourfulPicture().save(path("in.png")));
        const MonoPicture expected = fitPicture(colourfulPicture(), FitOptions());
        const QString written = m_folder.filePath(output);

        const Run run = runProgram({path("in.png"), written});
        QCOMPARE(run.exitCode, 0);
        QImageReader reader(written);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(128, 64));
        // Reading through pixel() and qGray makes the check independent of how each format stores
        // its colours: black gives 0 and counts as dark, white gives 255 and does not.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                QVERIFY2((qGray(image.pixel(x, y)) < 128) == expected.isDark(x, y),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        // For BMP equal pixels are not enough: the file must match bmpFile() byte for byte, and
        // the loader must accept it.
        if (format == "bmp") {
            QCOMPARE(contents(written), expected.bmpFile());
            LoaderRig rig;
            rig.load(written);
            QCOMPARE(rig.bitmapText(), expected.bitmapText());
        }
    }

    void refusesAFormatItCannotWrite() {
        QVERIFY(colourfulPicture().save(path("in.png")));
        const Run run = runProgram({path("in.png"), path("out.xyz")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.startsWith("glcdterm-picture: cannot write " + path("out.xyz").toLocal8Bit()
                                   + ": its extension names no picture format"));
        QVERIFY(!QFile::exists(path("out.xyz")));
    }

    // QtTest calls this once, before the first row runs. Most paths are only named here, and the
    // test creates their files later; missing.png is never created.
    void aFileThatFailsIsNamedWithItsReason_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        const QString picture = path("picture.png");
        const QString notAPicture = path("notes.txt");
        const QString missing = path("missing.png");
        const QString noFolder = path("no-folder/out.bmp");
        QTest::newRow("missing") << missing << path("a.bmp")
                                 << missing + " cannot be read: No such file or directory.";
        QTest::newRow("empty") << path("empty.png") << path("e.bmp")
                               << path("empty.png") + " cannot be read: the file is empty.";
        QTest::newRow("not a picture")
            << notAPicture << path("b.bmp")
            << notAPicture + " cannot be read: unsupported image format.";
        QTest::newRow("a folder") << m_folder.path() << path("c.bmp")
                                  << m_folder.path() + " cannot be read: Is a directory.";
        // Its header asks for 1.6 GB.
        const QString huge = path("huge.ppm");
        // The header promises 400 million pixels but only 3000 bytes follow, so the expected
        // message shows that the size is judged before the missing data is.
        writeFile(huge, "P6\n20000 20000\n255\n" + QByteArray(3000, '\x7f'));
        QTest::newRow("too large")
            << huge << path("d.bmp")
            << huge + " cannot be read: it is too large (20000×20000 pixels).";
        QTest::newRow("unwritable")
            << picture << noFolder << noFolder + " cannot be written: No such file or directory.";
    }
    void aFileThatFailsIsNamedWithItsReason() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, message);
        // The inputs are written again for each row, so any row can be run alone.
        QVERIFY(filledImage(Qt::gray).save(path("picture.png")));
        writeFile(path("notes.txt"), "not a picture\n");
        writeFile(path("empty.png"), {});

        const Run run = runProgram({input, output});
        QCOMPARE(run.exitCode, 1);
        // The message holds a × sign and paths, so the bytes are decoded with the local encoding
        // before comparing.
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 QStringLiteral("glcdterm-picture: %1\n").arg(message));
        // Each row has its own output name, so a file found here can only come from this row's
        // failed run.
        QVERIFY(!QFile::exists(output));
    }
};

// The class is declared in a source file, so the moc output has to be included after it for its
// meta-object code to compile.
QTEST_MAIN(tst_PictureCommand)
#include "tst_picturecommand.moc"
