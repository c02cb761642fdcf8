#include "support/FakeDeviceLister.h"
#include "support/FileDialogInput.h"
#include "support/FileDrop.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include "image/PictureFit.h"
#include "terminal/ConsoleView.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Something in every part: a circle on a grey ramp, a transparent band.
QImage logo() {
    QImage image(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int dx = x - 60;
            const int dy = y - 50;
            const int grey = dx * dx + dy * dy < 900 ? 0 : x * 255 / 199;
            image.setPixel(x, y, qRgba(grey, grey, grey, y < 10 ? 0 : 255));
        }
    return image;
}

} // namespace

class tst_PictureWindow final : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;
    std::unique_ptr<WindowDriver> m_driver;

    QString path(const char* name) const { return m_folder.filePath(QLatin1StringView(name)); }
    QWidget* fitDialog() const {
        auto* dialog = m_driver->window().findChild<QDialog*>(QStringLiteral("PictureFitDialog"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    QFileDialog* chooser() const {
        return m_driver->window().findChild<QFileDialog*>(QStringLiteral("PictureChooser"));
    }
    void clickInFitDialog(const char* button) {
        QTest::mouseClick(fitDialog()->findChild<QPushButton*>(QLatin1StringView(button)),
                          Qt::LeftButton);
    }
    // SEND IMAGE's own flag: the button group is disabled while not connected.
    bool sendImageEnabled() const {
        QWidget* sendImg = m_driver->widget(u"SendImg");
        return sendImg->isEnabledTo(sendImg->parentWidget());
    }
    QImage previewShown() const {
        return qobject_cast<QLabel*>(m_driver->widget(u"Picture1"))
            ->pixmap()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase() { QVERIFY(logo().save(path("logo.png"))); }
    // Each test starts as a first run does: no options, no folder used last.
    void init() {
        QSettings().clear();
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
    }
    void cleanup() { m_driver.reset(); }

    void thePreviewOffersToFitAPicture() {
        auto* preview = m_driver->widget(u"Picture1");
        QCOMPARE(preview->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction* entry = m_driver->action(u"FitPicture");
        QVERIFY(preview->actions().contains(entry));
        QCOMPARE(entry->text(), QStringLiteral("Fit a picture…"));

        entry->trigger();
        QVERIFY(chooser() && chooser()->isVisible());
        QCOMPARE(chooser()->windowModality(), Qt::WindowModal);
        const QString filters = chooser()->nameFilters().join(u'\n');
        for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "All files (*)"})
            QVERIFY2(filters.contains(QLatin1StringView(pattern)), pattern);
    }

    // "Use" leaves the window as a load through IMAGE does.
    void useMakesTheFittedPictureTheLoadedOne() {
        m_driver->action(u"FitPicture")->trigger();
        handBack(*chooser(), path("logo.png"));
        QTRY_VERIFY(fitDialog());
        QCOMPARE(fitDialog()->windowModality(), Qt::WindowModal);
        QVERIFY(!sendImageEnabled());

        clickInFitDialog("Use");
        QTRY_VERIFY(!fitDialog());
        const MonoPicture expected = fitPicture(logo(), FitOptions());
        QCOMPARE(m_driver->window().ImgTmp, expected.bitmapText());
        QCOMPARE(previewShown(), expected.image().convertToFormat(QImage::Format_RGB32));
        QVERIFY(sendImageEnabled());
    }

    void cancelLeavesTheWindowAsItWas() {
        const QImage before = previewShown();
        QVERIFY(drop(&m_driver->window(), *fileDrag(path("logo.png"))));
        QTRY_VERIFY(fitDialog());
        clickInFitDialog("Cancel");
        QTRY_VERIFY(!fitDialog());
        QVERIFY(m_driver->window().ImgTmp.isEmpty());
        QCOMPARE(previewShown(), before);
        QVERIFY(!sendImageEnabled());
    }

    void aPictureDroppedAnywhereOpensTheDialog_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the window") << QString();
        QTest::newRow("the console") << QStringLiteral("Console");
        QTest::newRow("the command entry") << QStringLiteral("CommandeTx");
        QTest::newRow("the preview") << QStringLiteral("Picture1");
    }
    void aPictureDroppedAnywhereOpensTheDialog() {
        QFETCH(QString, target);
        QWidget* widget = target.isEmpty() ? &m_driver->window() : m_driver->widget(target);
        if (auto* console = qobject_cast<QAbstractScrollArea*>(widget))
            widget = console->viewport();
        // Qt hands a drag to the nearest widget under it that takes drops.
        while (!widget->acceptDrops())
            widget = widget->parentWidget();
        QVERIFY(drop(widget, *fileDrag(path("logo.png"))));
        QTRY_VERIFY(fitDialog());
        // The text boxes took nothing of it.
        QVERIFY(qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"))->text().isEmpty());
        QVERIFY(m_driver->console().shownText().isEmpty());
    }

    // A file chosen in one dialog: every file dialog opens in its folder, also
    // in the next run, whatever folder a cancelled dialog was left in. A folder
    // that has gone since is not tried.
    void theFileDialogsOpenInTheFolderUsedLast() {
        const QString folder = path("pictures");
        const QString elsewhere = path("elsewhere");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        const QString file = folder + QStringLiteral("/logo.png");
        QVERIFY(logo().save(file));
        m_driver->action(u"FitPicture")->trigger();
        handBack(*chooser(), file);
        QTRY_VERIFY(fitDialog());
        clickInFitDialog("Cancel");
        QTRY_VERIFY(!fitDialog());

        // The next run, connected, so that IMAGE can be clicked; the user looks
        // in another folder and cancels.
        const Pty device;
        m_driver = std::make_unique<WindowDriver>(machineWith(device.slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
        m_driver->click(u"LoadImage");
        auto* imageDialog =
            m_driver->window().findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
        QVERIFY(imageDialog->isVisible());
        QCOMPARE(imageDialog->directory().absolutePath(), folder);
        imageDialog->setDirectory(elsewhere);
        QMetaObject::invokeMethod(imageDialog, "reject");

        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        m_driver->action(u"FitPicture")->trigger();
        QCOMPARE(chooser()->directory().absolutePath(), folder);
        QMetaObject::invokeMethod(chooser(), "reject");

        QVERIFY(QDir(folder).removeRecursively());
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        m_driver->action(u"FitPicture")->trigger();
        QVERIFY(chooser()->directory().absolutePath() != folder);
    }

    void aDragWithoutAFileIsNotTheWindows() {
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        QVERIFY(!drop(&m_driver->window(), text));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/logo.png"))});
        QVERIFY(!drop(&m_driver->window(), remote));
    }

    void aFileThatIsNoPictureGetsTheUsualMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a picture") << path("notes.txt") << "unsupported image format";
        QTest::newRow("missing") << path("missing.png") << "No such file or directory";
    }
    void aFileThatIsNoPictureGetsTheUsualMessage() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFile notes(path("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("no picture\n") > 0);
        notes.close();

        QVERIFY(drop(&m_driver->window(), *fileDrag(file)));
        QTRY_VERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("%1 cannot be read: %2.").arg(file, reason));
        QVERIFY(!fitDialog());
        QVERIFY(m_driver->window().ImgTmp.isEmpty());
    }
};

QTEST_MAIN(tst_PictureWindow)
#include "tst_picturewindow.moc"
