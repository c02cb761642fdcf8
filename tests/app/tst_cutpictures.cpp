/*
 * Puts whole and damaged picture files through two command-line programs and the fit dialog, and
 * checks that all three take or refuse a file alike. A data row pairs the file's bytes with the
 * refusal expected, and the test compares exit codes, last error lines and the failed signal with
 * that one text. The private runtime and the parent window serve all rows, so the output file and
 * the dialog have to be cleared between them.
 */
#include "app/PictureFitDialog.h"
#include "app/PictureFitting.h"

#include "support/BmpFixture.h"
#include "support/MadeUpPhoto.h"
#include "support/PngFixture.h"
#include "support/PrivateRuntime.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

struct Run {
    // No check expects -1, so a run without a normal exit cannot pass.
    int exitCode = -1;
    QString lastError; // the last line of its error output
};

// The program, as a script runs it.
Run runProgram(const char* program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromLocal8Bit(program), arguments);
    // False after 30 seconds, and also when the program could not be started. A process still
    // running is killed as QProcess is destroyed.
    if (!process.waitForFinished(30000))
        return {};
    // Empty parts are skipped, so the newline that ends the output does not make the last line an
    // empty one.
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            lines.isEmpty() ? QString() : lines.last()};
}

} // namespace

// Every path that takes a picture to fit refuses a broken one in the same
// words: glcdterm-send --picture, glcdterm-picture and the fit dialog.
class tst_CutPictures final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    // The fit dialog is looked up among this window's children.
    QWidget m_window;

private slots:
    void initTestCase() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
    }

    void everyPathRefusesTheSame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // {file} the picture's name; empty: it is taken
        // A row takes 128 × 3 = 384 bytes and 64 rows 24576; with 54 bytes of headers that makes
        // the 24630 of the refusals below.
        const QByteArray bmp = bmpFile(filledImage(Qt::white));
        // Rows of 300 bytes need no padding to a multiple of four, so the whole file is 54 + 50 ×
        // 300 = 15054 bytes.
        const QByteArray otherBmp = bmpFile(filledImage(Qt::white, 100, 50));
        const QByteArray jpeg = encodedByQt(madeUpPhoto(300, 200), "JPEG");
        const QByteArray png = encodedByQt(madeUpPhoto(300, 200), "PNG");
        // %1 takes the reason in each row, while {file} stays until the test knows the path.
        const QString notTheBmp = QStringLiteral("{file} is not a 128×64 24-bit BMP: %1.");
        const QString cannotRead = QStringLiteral("{file} cannot be read: %1.");

        QTest::newRow("BMP whole") << bmp << QString();
        QTest::newRow("BMP cut inside its header")
            << bmp.first(40) << notTheBmp.arg("it ends inside its header, at 40 bytes");
        QTest::newRow("BMP of its headers alone")
            << bmp.first(54) << notTheBmp.arg("it is 54 bytes long, not 24630");
        QTest::newRow("BMP cut to 5000 bytes")
            << bmp.first(5000) << notTheBmp.arg("it is 5000 bytes long, not 24630");
        QTest::newRow("BMP a byte short")
            << bmp.chopped(1) << notTheBmp.arg("it is 24629 bytes long, not 24630");
        // IMAGE refuses it only for its size: it is fitted.
        QTest::newRow("100x50 BMP whole") << otherBmp << QString();
        QTest::newRow("100x50 BMP cut short")
            << otherBmp.first(8000) << notTheBmp.arg("it is 8000 bytes long, not 15054");
        QTest::newRow("JPEG whole") << jpeg << QString();
        // The half that is left still begins as a JPEG, so the refusal is about the missing data
        // and not about an unknown format.
        QTest::newRow("JPEG cut in half")
            << jpeg.first(jpeg.size() / 2)
            << cannotRead.arg("it is cut short: corrupt JPEG data: premature end of data segment");
        QTest::newRow("PNG whole") << png << QString();
        QTest::newRow("PNG cut in half")
            << png.first(png.size() / 2)
            << cannotRead.arg("it is cut short: unable to read image data");
        // 800 MB at 8 bytes a pixel: its size is told before its missing data.
        QTest::newRow("16-bit PNG too large")
            << deepPngStart(10000, 10000) << cannotRead.arg("it is too large (10000×10000 pixels)");
    }
    void everyPathRefusesTheSame() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        // The row's name, with dashes for spaces, gives each row its own file, without a suffix
        // that would tell the format.
        const QString file =
            m_runtime->filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        writeFile(file, bytes);
        refusal.replace(QStringLiteral("{file}"), file);
        const QString output = m_runtime->filePath(QStringLiteral("out.bmp"));
        // An output left by an accepted row would make a refused one look as if it had written a
        // picture.
        QFile::remove(output);

        const Run send = runProgram(GLCDTERM_SEND_PATH, {"dev", "--picture", file});
        if (refusal.isEmpty()) {
            // Past the picture, to the port, which is not there.
            QCOMPARE(send.exitCode, 1);
            QCOMPARE(send.lastError,
                     QStringLiteral("glcdterm-send: dev names no serial port on this machine."));
        } else {
            // Code 2 here, against 1 for the missing port, shows that the picture is refused
            // before the port is looked for.
            QCOMPARE(send.exitCode, 2);
            QCOMPARE(send.lastError, QStringLiteral("glcdterm-send: ") + refusal);
        }

        const Run picture = runProgram(GLCDTERM_PICTURE_PATH, {file, output});
        QCOMPARE(picture.exitCode, refusal.isEmpty() ? 0 : 1);
        QCOMPARE(picture.lastError,
                 refusal.isEmpty() ? QString() : QStringLiteral("glcdterm-picture: ") + refusal);
        QCOMPARE(QFile::exists(output), refusal.isEmpty());

        PictureFitting fitting(m_window);
        QSignalSpy failed(&fitting, &PictureFitting::failed);
        fitting.open(file);
        // Looked up anew at each call, as the dialog may appear only after open() has returned.
        const auto dialog = [this] { return m_window.findChild<PictureFitDialog*>(); };
        // Waits for whichever comes first; the branches below then check that the other has not
        // happened.
        QTRY_VERIFY(!failed.isEmpty() || dialog());
        if (refusal.isEmpty()) {
            QVERIFY(failed.isEmpty());
            // The window lives on into the next row, where a dialog left here would be found at
            // once and taken for the new one.
            delete dialog();
        } else {
            QVERIFY(!dialog());
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), refusal);
        }
    }
};

QTEST_MAIN(tst_CutPictures)
#include "tst_cutpictures.moc"
