/*
 * Writes picture files of known bytes into a temporary folder, opens them through the file dialog
 * and checks what the loader reports. A good file must give a text of 64 rows, top row first, with
 * '1' for a pixel whose red byte is 255 and '0' for the others; a bad one must give a refusal in
 * exact words. Each test builds its own LoaderRig, so the signal counts start at zero, while the
 * folder is shared by all of them. The table tests start from a valid 24630-byte file and mostly
 * change one thing, so a failing row points to the rule that broke.
 */
#include "support/BmpFixture.h"
#include "support/LoaderRig.h"

#include "image/BitmapFile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The character for pixel (x, y) is at y * rowLength + x, so the bottom right pixel (127, 63) is
// at 63 * 130 + 127 = 8317.
constexpr qsizetype rowLength = 130; // 128 pixels, CR, LF

// Takes the image by value, so the caller's copy keeps its colours and the data rows can go on
// sharing one white and one black image.
QImage withColour(QImage image, QPoint at, QColor colour) {
    image.setPixelColor(at, colour);
    return image;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// runs the slots in the order they are declared here.
class tst_BitmapLoader final : public QObject {
    Q_OBJECT
private slots:
    void asksForABmpFile();
    void loadsFile_data();
    void loadsFile();
    void reportsUnreadableFile_data();
    void reportsUnreadableFile();
    void cancelChangesNothing();
    void secondLoadRebuildsFromEmpty();
    void typedNameLeavesNoCompletionsBehind();

private:
    // Lives as long as the test object, so files written by one test are still there for the next.
    // The name missing.bmp must stay unused: two tests rely on it not existing.
    QTemporaryDir m_dir;
};

// Checks the dialog's settings while it is open, then loads a file through it. The pointer taken
// after the first start is read again after rig.load() has started the loader a second time, so
// the same dialog must serve both.
void tst_BitmapLoader::asksForABmpFile() {
    LoaderRig rig;
    writeFile(m_dir.filePath(QStringLiteral("typed.bmp")), bmpFile(filledImage(Qt::black)));

    rig.loader.start();
    QFileDialog* const dialog = rig.fileDialog();
    QVERIFY(dialog);
    // Opened, not run: the call has returned while the dialog is up.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Select BMP 128x64 File"));
    // The BMPs taken as they are first, then every picture, to be fitted.
    const QStringList filters = dialog->nameFilters();
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters.first(), QStringLiteral("BitMaP File (*.bmp)"));
    QVERIFY2(filters.last().startsWith(u"Pictures ("), qPrintable(filters.last()));
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif"})
        QVERIFY2(filters.last().contains(QLatin1StringView(pattern)), pattern);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);

    // A name typed without an extension gets ".bmp".
    rig.load(m_dir.filePath(QStringLiteral("typed")));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(rig.bitmapText(), uniformText('0'));
}

// Every row is saved under a .bmp name, whatever it holds, so the PNG row also shows that content
// decides and not the extension.
void tst_BitmapLoader::loadsFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text"); // empty: the file is refused
    QTest::addColumn<QString>("reason");  // why, when it is refused
    // A picture of another form, handed on to be fitted; not a header Qt refuses too.
    QTest::addColumn<bool>("fittable");

    const QImage white = filledImage(Qt::white);
    const QImage black = filledImage(Qt::black);
    const QByteArray whiteFile = bmpFile(white);
    const QByteArray ones = uniformText('1');
    const QByteArray zeros = uniformText('0');
    // Pixel (5, 3), at 3 * 130 + 5 = 395. Being off both axes, it would land elsewhere if x and y
    // were swapped or a row's CR and LF forgotten.
    const qsizetype pixel5In3 = 3 * rowLength + 5;

    QTest::newRow("all white") << whiteFile << ones << QString() << false;
    QTest::newRow("all black") << bmpFile(black) << zeros << QString() << false;
    QTest::newRow("pure red is 1") << bmpFile(withColour(black, {5, 3}, QColor(255, 0, 0)))
                                   << withPixel(zeros, pixel5In3, '1') << QString() << false;
    // Green and blue stay at 255 here, so only the red byte can turn the pixel to '0'; one step
    // below 255 is enough.
    QTest::newRow("red 254 is 0") << bmpFile(withColour(white, {5, 3}, QColor(254, 255, 255)))
                                  << withPixel(ones, pixel5In3, '0') << QString() << false;
    // Red bytes named by their 1-based position in the file.
    QTest::newRow("first character from position 24249")
        << patched(whiteFile, 24249 - 1, 0, 1) << withPixel(ones, 0, '0') << QString() << false;
    // Offset 24629 is the file's last byte: 54 header bytes, 63 stored rows of 384, then 127 * 3 +
    // 2. The bottom row is stored first, so this last stored row is the picture's top one.
    QTest::newRow("end of first row from position 24630")
        << patched(whiteFile, 24630 - 1, 0, 1) << withPixel(ones, 127, '0') << QString() << false;
    // Offset 56 is the red byte of the first stored pixel: 54 header bytes, then blue, green, red.
    // It belongs to the bottom row, so the text changes at 63 * 130 = 8190.
    QTest::newRow("start of last row from position 57")
        << patched(whiteFile, 57 - 1, 0, 1) << withPixel(ones, 63 * rowLength, '0') << QString()
        << false;
    // If the row order were ignored, the '0' would turn up at 8190, the start of the last row,
    // instead of at 0.
    QTest::newRow("top-down rows")
        << bmpFile(withColour(white, {0, 0}, Qt::black), RowOrder::TopDown)
        << withPixel(ones, 0, '0') << QString() << false;
    // The header's own size is not read: the layout is fixed.
    QTest::newRow("information header size 12")
        << patched(bmpFile(black), 14, 12, 4) << zeros << QString() << false;
    QTest::newRow("information header size 0xFFFFFFFF")
        << patched(bmpFile(black), 14, 0xFFFFFFFF, 4) << zeros << QString() << false;
    QTest::newRow("written by Qt")
        << encodedByQt(withColour(white, {127, 63}, Qt::black), "BMP")
        << withPixel(ones, 63 * rowLength + 127, '0') << QString() << false;

    QTest::newRow("empty") << QByteArray() << QByteArray() << QStringLiteral("it is empty")
                           << false;
    QTest::newRow("24629 bytes") << whiteFile.first(24629) << QByteArray()
                                 << QStringLiteral("it is 24629 bytes long, not 24630") << false;
    // The right form needs the exact length, 54 + 128 * 64 * 3 = 24630; a surplus byte is refused
    // just like a missing one.
    QTest::newRow("24631 bytes") << whiteFile + '\0' << QByteArray()
                                 << QStringLiteral("it is 24631 bytes long, not 24630") << false;
    // 40 bytes are fewer than the 54 of the headers, so the reason speaks of the header and not of
    // the expected length.
    QTest::newRow("header cut short")
        << whiteFile.first(40) << QByteArray()
        << QStringLiteral("it ends inside its header, at 40 bytes") << false;
    // A whole file of another size: each row takes 300 bytes, so it is 54 + 50 * 300 = 15054 bytes
    // long, the length the next row's refusal names.
    QTest::newRow("100x50") << bmpFile(filledImage(Qt::white, 100, 50)) << QByteArray()
                            << QStringLiteral("it is 100×50") << true;
    // Another picture cut short: fitting it would fill its end with made-up pixels.
    QTest::newRow("100x50 cut to 8000 bytes")
        << bmpFile(filledImage(Qt::white, 100, 50)).first(8000) << QByteArray()
        << QStringLiteral("it is 8000 bytes long, not 15054") << false;
    QTest::newRow("32-bit 128x64 a byte short")
        << bmpFile(white, RowOrder::BottomUp, 32).chopped(1) << QByteArray()
        << QStringLiteral("it is 32821 bytes long, not 32822") << false;
    QTest::newRow("32-bit 128x64") << bmpFile(white, RowOrder::BottomUp, 32) << QByteArray()
                                   << QStringLiteral("it is 32-bit") << true;
    // 128 * 48 * 4 + 54 is also 24630, so the length alone cannot tell this file from a good one.
    QTest::newRow("32-bit 128x48, 24630 bytes")
        << bmpFile(filledImage(Qt::white, 128, 48), RowOrder::BottomUp, 32) << QByteArray()
        << QStringLiteral("it is 32-bit") << true;
    QTest::newRow("PNG 128x64") << encodedByQt(white, "PNG") << QByteArray()
                                << QStringLiteral("it is a PNG picture") << true;
    // Right in length but without the BM signature, so nothing in it can be taken for a header.
    QTest::newRow("24630 bytes, not a BMP") << QByteArray(24630, '\0') << QByteArray()
                                            << QStringLiteral("it is not a picture") << false;
    // A header that claims a picture of 1.8 GB, refused without a look at its pixels.
    QTest::newRow("huge picture claimed")
        << patched(patched(whiteFile, 18, 30000, 4), 22, 20000, 4) << QByteArray()
        << QStringLiteral("it is 30000×20000") << false;
    // One lying header field each, the length still 24630.
    QTest::newRow("signature BA") << patched(whiteFile, 1, 'A', 1) << QByteArray()
                                  << QStringLiteral("it is not a picture") << false;
    // Its pixels would end 4 bytes after the file: broken, not another picture.
    QTest::newRow("pixel data at 58")
        << patched(whiteFile, 10, 58, 4) << QByteArray()
        << QStringLiteral("it is 24630 bytes long, not 24634") << false;
    // Rows are padded to a multiple of 4 bytes: 127 * 3 = 381 becomes 384. The file's length
    // therefore still fits, and only the width is different.
    QTest::newRow("width 127") << patched(whiteFile, 18, 127, 4) << QByteArray()
                               << QStringLiteral("it is 127×64") << true;
    // 63 rows need 54 + 63 * 384 = 24246 bytes, so 384 are left over. That does not make a picture
    // of another form broken, as too few bytes would.
    QTest::newRow("height 63") << patched(whiteFile, 22, 63, 4) << QByteArray()
                               << QStringLiteral("it is 128×63") << true;
    // 32-bit, its pixels would need 32822 bytes.
    QTest::newRow("32 bits per pixel")
        << patched(whiteFile, 28, 32, 2) << QByteArray()
        << QStringLiteral("it is 24630 bytes long, not 32822") << false;
    QTest::newRow("compressed") << patched(whiteFile, 30, 1, 4) << QByteArray()
                                << QStringLiteral("it is compressed") << false;
}

// An empty text marks a row to be refused. Such a row is first read directly for its message and
// flag, then its load must end in exactly one outcome: handed on for fitting, or refused with that
// same message.
void tst_BitmapLoader::loadsFile() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QFETCH(bool, fittable);
    // The row's tag becomes the file name, so a tag must not contain a slash.
    const QString path =
        m_dir.filePath(QStringLiteral("%1.bmp").arg(QLatin1StringView(QTest::currentDataTag())));
    writeFile(path, file);
    LoaderRig rig;

    rig.load(path);
    if (text.isEmpty()) {
        // The words the simulator's --show and a picture that cannot be fitted give.
        const auto read = readBitmapFile(path);
        QVERIFY(!read.ok());
        // Passing both strings to one arg() call fills them in together, so a "%2" within the path
        // would not be replaced.
        QCOMPARE(read.failure().message,
                 QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.").arg(path, reason));
        QCOMPARE(read.failure().otherPicture, fittable);
        QCOMPARE(rig.loaded.count(), 0);
        QCOMPARE(rig.refused.count(), fittable ? 0 : 1);
        QCOMPARE(rig.toFit.count(), fittable ? 1 : 0);
        if (fittable)
            QCOMPARE(rig.toFit.last().at(0).toString(), path);
        else
            QCOMPARE(rig.refusal(), read.failure().message);
        return;
    }
    QCOMPARE(rig.refused.count(), 0);
    QCOMPARE(rig.toFit.count(), 0);
    QCOMPARE(rig.loaded.count(), 1);
    QCOMPARE(rig.bitmapText(), text);
}

void tst_BitmapLoader::reportsUnreadableFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("openPressed"); // else a dialog hands the name back as it is
    QTest::addColumn<QString>("reason");

    const QString folder = m_dir.filePath(QStringLiteral("folder.bmp"));
    QVERIFY(QDir().mkpath(folder));
    // Opens, but reading its first byte fails.
    const QString unreadable = m_dir.filePath(QStringLiteral("unreadable.bmp"));
    // Relies on Linux, where offset 0 of a process's own memory is not mapped and reading it gives
    // an input/output error.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), unreadable));

    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral(
        "missing.bmp")) << true << QStringLiteral("it cannot be read (No such file or directory)");
    QTest::newRow("directory") << folder << false << QStringLiteral("it is a directory");
    QTest::newRow("read error") << unreadable << true
                                << QStringLiteral("it cannot be read (Input/output error)");
}

void tst_BitmapLoader::reportsUnreadableFile() {
    QFETCH(QString, path);
    QFETCH(bool, openPressed);
    QFETCH(QString, reason);
    LoaderRig rig;

    // Pressing Open on a folder would only enter it, so that row needs handBack() for the path to
    // reach the loader.
    if (openPressed)
        rig.load(path);
    else
        rig.handBack(path);
    QCOMPARE(rig.loaded.count(), 0);
    QCOMPARE(rig.refused.count(), 1);
    QCOMPARE(rig.refusal(), QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.").arg(path, reason));
}

// Loads one picture first, so there is a result that cancelling could disturb. The name selected
// before cancelling does not exist: if it were read all the same, the refused count would rise to
// 1.
void tst_BitmapLoader::cancelChangesNothing() {
    LoaderRig rig;
    const QString path = m_dir.filePath(QStringLiteral("black.bmp"));
    writeFile(path, bmpFile(filledImage(Qt::black)));
    rig.load(path);
    QCOMPARE(rig.loaded.count(), 1);

    rig.loader.start();
    rig.fileDialog()->selectFile(m_dir.filePath(QStringLiteral("missing.bmp")));
    QMetaObject::invokeMethod(rig.fileDialog(), "reject");

    QVERIFY(!rig.fileDialog()->isVisible());
    // Cancelling also clears the name left by the earlier load, so that file cannot be taken for a
    // new choice.
    QCOMPARE(rig.dialog.FileName(), QString());
    QCOMPARE(rig.loaded.count(), 1);
    QCOMPARE(rig.refused.count(), 0);
}

void tst_BitmapLoader::secondLoadRebuildsFromEmpty() {
    LoaderRig rig;
    const QString black = m_dir.filePath(QStringLiteral("first.bmp"));
    const QString white = m_dir.filePath(QStringLiteral("second.bmp"));
    writeFile(black, bmpFile(filledImage(Qt::black)));
    writeFile(white, bmpFile(filledImage(Qt::white)));

    rig.load(black);
    rig.load(white);
    QCOMPARE(rig.loaded.count(), 2);
    // 64 rows of 130 characters; a second text appended to the first would give 16640.
    QCOMPARE(rig.bitmapText().size(), 8320);
    QCOMPARE(rig.bitmapText(), uniformText('1'));
}

QTEST_MAIN(tst_BitmapLoader)
#include "tst_bitmaploader.moc"

void tst_BitmapLoader::typedNameLeavesNoCompletionsBehind() {
    LoaderRig rig;
    rig.window.show();
    const QString path = m_dir.filePath(QStringLiteral("completed.bmp"));
    writeFile(path, bmpFile(filledImage(Qt::black)));

    rig.loader.start();
    rig.fileDialog()->activateWindow();
    // Key presses and the completion list depend on focus, so the dialog must be the active window
    // before typing begins.
    QVERIFY(QTest::qWaitForWindowActive(rig.fileDialog()));
    auto* nameBox = rig.fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    nameBox->setFocus();
    // Leaves off ".bmp" so that the typed text is still the start of an existing name and the
    // completer has something to offer.
    QTest::keyClicks(nameBox, path.chopped(4));
    QCompleter* completer = nameBox->completer();
    QVERIFY(completer);
    // Makes sure the list really opened; without this, the last check would pass even if it had
    // never been shown.
    QTRY_VERIFY(completer->popup()->isVisible());
    QTest::keyClicks(nameBox, QStringLiteral(".bmp"));
    QTest::keyClick(nameBox, Qt::Key_Return);

    QTRY_COMPARE(rig.bitmapText(), uniformText('0'));
    // Left open, the list would take the window's next click.
    QVERIFY(!completer->popup()->isVisible());
}
