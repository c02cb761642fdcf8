#include "BmpFixture.h"
#include "LoaderRig.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCompleter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qsizetype rowLength = 130; // 128 pixels, CR, LF

QImage withColour(QImage image, QPoint at, QColor colour) {
    image.setPixelColor(at, colour);
    return image;
}

QByteArray writtenByQt(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The preview shows a file at the size its header gives, as Qt reads it (no size
// at all when Qt cannot). Files cut short leave part of Qt's picture undefined,
// so the size is what can be compared.
QSize pictureSize(const QString& path) { return QImage(path).size(); }

QPixmap earlierPicture() {
    QPixmap picture(40, 20);
    picture.fill(Qt::green);
    return picture;
}

} // namespace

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
    QTemporaryDir m_dir;
};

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
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("BitMaP File (*.bmp)")});
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);

    // A name typed without an extension gets ".bmp".
    rig.load(m_dir.filePath(QStringLiteral("typed")));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(rig.ImgTmp, uniformText('0'));
}

void tst_BitmapLoader::loadsFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text"); // empty: the file is rejected

    const QImage white = filledImage(Qt::white);
    const QImage black = filledImage(Qt::black);
    const QByteArray whiteFile = bmpFile(white);
    const QByteArray ones = uniformText('1');
    const QByteArray zeros = uniformText('0');
    const qsizetype pixel5In3 = 3 * rowLength + 5;

    QTest::newRow("all white") << whiteFile << ones;
    QTest::newRow("all black") << bmpFile(black) << zeros;
    QTest::newRow("pure red is 1") << bmpFile(withColour(black, {5, 3}, QColor(255, 0, 0)))
                                   << withPixel(zeros, pixel5In3, '1');
    QTest::newRow("red 254 is 0") << bmpFile(withColour(white, {5, 3}, QColor(254, 255, 255)))
                                  << withPixel(ones, pixel5In3, '0');
    // Red bytes named by their 1-based position in the file.
    QTest::newRow("first character from position 24249")
        << patched(whiteFile, 24249 - 1, 0, 1) << withPixel(ones, 0, '0');
    QTest::newRow("end of first row from position 24630")
        << patched(whiteFile, 24630 - 1, 0, 1) << withPixel(ones, 127, '0');
    QTest::newRow("start of last row from position 57")
        << patched(whiteFile, 57 - 1, 0, 1) << withPixel(ones, 63 * rowLength, '0');
    QTest::newRow("top-down rows")
        << bmpFile(withColour(white, {0, 0}, Qt::black), RowOrder::TopDown)
        << withPixel(ones, 0, '0');
    QTest::newRow("written by Qt") << writtenByQt(withColour(white, {127, 63}, Qt::black))
                                   << withPixel(ones, 63 * rowLength + 127, '0');

    QTest::newRow("24629 bytes") << whiteFile.first(24629) << QByteArray();
    QTest::newRow("24631 bytes") << whiteFile + '\0' << QByteArray();
    QTest::newRow("32-bit 128x48, 24630 bytes")
        << bmpFile(filledImage(Qt::white, 128, 48), RowOrder::BottomUp, 32) << QByteArray();
    QTest::newRow("24630 bytes, not a BMP") << QByteArray(24630, '\0') << QByteArray();
    // One lying header field each, the length still 24630.
    QTest::newRow("signature BA") << patched(whiteFile, 1, 'A', 1) << QByteArray();
    QTest::newRow("pixel data at 58") << patched(whiteFile, 10, 58, 4) << QByteArray();
    QTest::newRow("width 127") << patched(whiteFile, 18, 127, 4) << QByteArray();
    QTest::newRow("height 63") << patched(whiteFile, 22, 63, 4) << QByteArray();
    QTest::newRow("32 bits per pixel") << patched(whiteFile, 28, 32, 2) << QByteArray();
    QTest::newRow("compressed") << patched(whiteFile, 30, 1, 4) << QByteArray();
}

void tst_BitmapLoader::loadsFile() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    const QString path =
        m_dir.filePath(QStringLiteral("%1.bmp").arg(QLatin1StringView(QTest::currentDataTag())));
    writeFile(path, file);

    // A rejected file leaves SEND IMAGE as it was, an accepted one enables it.
    for (const bool enabledBefore : {false, true}) {
        LoaderRig rig;
        rig.Picture1.setPixmap(earlierPicture());
        rig.SendImg.setEnabled(enabledBefore);
        rig.ImgTmp = "left from before";
        QSignalSpy failures(&rig.loader, &BitmapLoader::loadFailed);

        rig.load(path);
        QCOMPARE(rig.ImgTmp, text);
        QCOMPARE(rig.SendImg.isEnabled(), enabledBefore || !text.isEmpty());
        QCOMPARE(rig.Picture1.pixmap().size(), pictureSize(path));
        QCOMPARE(failures.count(), 0);
    }
}

void tst_BitmapLoader::reportsUnreadableFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("openPressed"); // else a dialog hands the name back as it is
    QTest::addColumn<QString>("reason");

    const QString folder = m_dir.filePath(QStringLiteral("folder.bmp"));
    QVERIFY(QDir().mkpath(folder));
    // Opens, but reading its first byte fails.
    const QString unreadable = m_dir.filePath(QStringLiteral("unreadable.bmp"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), unreadable));

    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.bmp")) << true
                                  << QStringLiteral("No such file or directory");
    QTest::newRow("directory") << folder << false << QStringLiteral("directory");
    QTest::newRow("read error") << unreadable << true << QStringLiteral("Input/output error");
}

void tst_BitmapLoader::reportsUnreadableFile() {
    QFETCH(QString, path);
    QFETCH(bool, openPressed);
    QFETCH(QString, reason);

    for (const bool enabledBefore : {false, true}) {
        LoaderRig rig;
        rig.Picture1.setPixmap(earlierPicture());
        rig.SendImg.setEnabled(enabledBefore);
        rig.ImgTmp = "left from before";
        QSignalSpy failures(&rig.loader, &BitmapLoader::loadFailed);

        if (openPressed)
            rig.load(path);
        else
            rig.handBack(path);
        QCOMPARE(failures.count(), 1);
        const QString message = failures.first().first().toString();
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QVERIFY(rig.ImgTmp.isEmpty());
        QVERIFY(rig.Picture1.pixmap().isNull());
        QCOMPARE(rig.SendImg.isEnabled(), enabledBefore);
    }
}

void tst_BitmapLoader::cancelChangesNothing() {
    LoaderRig rig;
    const QString path = m_dir.filePath(QStringLiteral("black.bmp"));
    writeFile(path, bmpFile(filledImage(Qt::black)));
    rig.load(path);
    const qint64 preview = rig.Picture1.pixmap().cacheKey();
    QSignalSpy failures(&rig.loader, &BitmapLoader::loadFailed);

    rig.loader.start();
    rig.fileDialog()->selectFile(m_dir.filePath(QStringLiteral("missing.bmp")));
    QMetaObject::invokeMethod(rig.fileDialog(), "reject");

    QVERIFY(!rig.fileDialog()->isVisible());
    QCOMPARE(rig.dialog.FileName(), QString());
    QCOMPARE(rig.ImgTmp, uniformText('0'));
    QCOMPARE(rig.Picture1.pixmap().cacheKey(), preview);
    QVERIFY(rig.SendImg.isEnabled());
    QCOMPARE(failures.count(), 0);
}

void tst_BitmapLoader::secondLoadRebuildsFromEmpty() {
    LoaderRig rig;
    const QString black = m_dir.filePath(QStringLiteral("first.bmp"));
    const QString white = m_dir.filePath(QStringLiteral("second.bmp"));
    writeFile(black, bmpFile(filledImage(Qt::black)));
    writeFile(white, bmpFile(filledImage(Qt::white)));

    rig.load(black);
    rig.load(white);
    QCOMPARE(rig.ImgTmp.size(), 8320);
    QCOMPARE(rig.ImgTmp, uniformText('1'));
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
    QVERIFY(QTest::qWaitForWindowActive(rig.fileDialog()));
    auto* nameBox = rig.fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    nameBox->setFocus();
    QTest::keyClicks(nameBox, path.chopped(4));
    QCompleter* completer = nameBox->completer();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    QTest::keyClicks(nameBox, QStringLiteral(".bmp"));
    QTest::keyClick(nameBox, Qt::Key_Return);

    QTRY_COMPARE(rig.ImgTmp, uniformText('0'));
    // Left open, the list would take the window's next click.
    QVERIFY(!completer->popup()->isVisible());
}
