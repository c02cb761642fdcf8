#include "app/UserSettings.h"
#include "support/BmpFixture.h"
#include "support/FakeDeviceLister.h"
#include "support/FileDialogInput.h"
#include "support/FileDrop.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include "image/BmpLayout.h"
#include "image/PictureFit.h"
#include "terminal/Protocol.h"
#include "terminal/widgets/ConsoleView.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThreadPool>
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

// A black disc on white, its edge smoothed into greys as drawing programs do.
QImage smoothedDisc() {
    QImage image = filledImage(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(64, 32), 25.5, 25.5);
    return image;
}

// The device's rule, as a user checks it in the picture: red 255 is light, any other red dark.
QImage asTheDeviceDraws(const QImage& picture) {
    QImage drawn(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn.setPixel(x, y,
                           qRed(picture.pixel(x, y)) == 255 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return drawn;
}

// What SEND IMAGE puts on the line for a preview: one command for each black pixel.
QByteArray commandsFor(const QImage& preview) {
    QByteArray bytes = imageStart();
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (preview.pixel(x, y) == qRgb(0, 0, 0))
                bytes += pixelCommand(x, y);
    return bytes;
}

} // namespace

enum class NewChoice { Escape, Stop, AnotherPicture, ABmpThroughImage };
Q_DECLARE_METATYPE(NewChoice)

class tst_PictureWindow final : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;
    std::unique_ptr<Pty> m_device;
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

private slots:
    void initTestCase() {
        QVERIFY(logo().save(path("logo.png")));
        QVERIFY(logo().save(path("logo.jpg")));
    }
    // Each test starts as a first run does: no options, no folder used last.
    void init() {
        userSettings().clear();
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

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
        QCOMPARE(m_driver->preview(), expected.image().convertToFormat(QImage::Format_RGB32));
        QVERIFY(sendImageEnabled());
    }

    // The preview is the device's display after SEND IMAGE: black exactly where
    // a pixel is sent, whatever the file's header says about itself and
    // whatever greys the picture holds, and the same through either way in:
    // IMAGE takes any picture, and one that is not the BMP taken is fitted.
    void thePreviewShowsWhatIsSent_data() {
        QTest::addColumn<QByteArray>("bmp");    // empty: `picture`, fitted
        QTest::addColumn<QString>("picture");   // the file chosen
        QTest::addColumn<bool>("throughImage"); // else through "Fit a picture…"
        QTest::addColumn<QImage>("shown");      // empty: as fitPicture makes it
        const QImage black = filledImage(Qt::black);
        const QImage disc = smoothedDisc();
        const QString shownBmp = QStringLiteral("shown.bmp");
        QTest::newRow("information header size 12")
            << patched(bmpFile(black), BmpLayout::infoHeaderSizeField, 12, 4) << shownBmp << true
            << asTheDeviceDraws(black);
        QTest::newRow("information header size 0xFFFFFFFF")
            << patched(bmpFile(black), BmpLayout::infoHeaderSizeField, 0xFFFFFFFF, 4) << shownBmp
            << true << asTheDeviceDraws(black);
        QTest::newRow("a smoothed edge")
            << bmpFile(disc) << shownBmp << true << asTheDeviceDraws(disc);
        QTest::newRow("pure red is light") << bmpFile(filledImage(Qt::red)) << shownBmp << true
                                           << asTheDeviceDraws(filledImage(Qt::red));
        QTest::newRow("fitted") << QByteArray() << QStringLiteral("logo.png") << false << QImage();
        QTest::newRow("a PNG through IMAGE")
            << QByteArray() << QStringLiteral("logo.png") << true << QImage();
        QTest::newRow("a JPEG through IMAGE")
            << QByteArray() << QStringLiteral("logo.jpg") << true << QImage();
    }
    void thePreviewShowsWhatIsSent() {
        QFETCH(QByteArray, bmp);
        QFETCH(QString, picture);
        QFETCH(bool, throughImage);
        QFETCH(QImage, shown);
        const QString file = m_folder.filePath(picture);
        if (!bmp.isEmpty())
            writeFile(file, bmp);
        if (shown.isNull())
            shown = fitPicture(QImage(file), FitOptions())
                        .image()
                        .convertToFormat(QImage::Format_RGB32);
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
        if (throughImage) {
            m_driver->loadPicture(file);
        } else {
            m_driver->action(u"FitPicture")->trigger();
            handBack(*chooser(), file);
        }
        if (bmp.isEmpty()) {
            QTRY_VERIFY(fitDialog());
            clickInFitDialog("Use");
            QTRY_VERIFY(!fitDialog());
        }
        QVERIFY(!m_driver->message());
        QCOMPARE(m_driver->preview(), shown);

        m_driver->click(u"SendImg");
        QTRY_COMPARE_WITH_TIMEOUT(m_device->received().size(), commandsFor(shown).size(), 15000);
        QCOMPARE(m_device->received(), commandsFor(shown));
    }

    void cancelLeavesTheWindowAsItWas() {
        const QImage before = m_driver->preview();
        QVERIFY(drop(&m_driver->window(), *fileDrag(path("logo.png"))));
        QTRY_VERIFY(fitDialog());
        clickInFitDialog("Cancel");
        QTRY_VERIFY(!fitDialog());
        QCOMPARE(m_driver->preview(), before);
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
        const QImage before = m_driver->preview();
        QFile notes(path("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("no picture\n") > 0);
        notes.close();

        QVERIFY(drop(&m_driver->window(), *fileDrag(file)));
        QTRY_VERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("%1 cannot be read: %2.").arg(file, reason));
        QVERIFY(!fitDialog());
        QCOMPARE(m_driver->preview(), before);
        QVERIFY(!sendImageEnabled());
    }

    // A read says so while it runs, and Escape, Stop or another choice stops
    // it: its picture never opens, and the next one does.
    void aReadSaysSoAndStops_data() {
        QTest::addColumn<NewChoice>("choice");
        QTest::newRow("Escape") << NewChoice::Escape;
        QTest::newRow("Stop") << NewChoice::Stop;
        QTest::newRow("another picture") << NewChoice::AnotherPicture;
        QTest::newRow("a BMP through IMAGE") << NewChoice::ABmpThroughImage;
    }
    void aReadSaysSoAndStops() {
        QFETCH(NewChoice, choice);
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
        const auto note = [&] {
            auto* dialog = m_driver->window().findChild<QDialog*>(QStringLiteral("ReadingNote"));
            return dialog && dialog->isVisible() ? dialog : nullptr;
        };
        // What follows runs before the event loop can take the read's report.
        QVERIFY(drop(&m_driver->window(), *fileDrag(path("logo.png"))));
        QVERIFY(note());
        QVERIFY(note()->findChild<QLabel*>()->text().contains(u"logo.png"));
        QCOMPARE(note()->windowModality(), Qt::NonModal);
        QVERIFY(note()->findChild<QProgressBar*>());

        const QString good = path("good.bmp");
        switch (choice) {
        case NewChoice::Escape:
            QTest::keyClick(note(), Qt::Key_Escape);
            break;
        case NewChoice::Stop:
            QTest::mouseClick(note()->findChild<QPushButton*>(QStringLiteral("Stop")),
                              Qt::LeftButton);
            break;
        case NewChoice::AnotherPicture:
            QVERIFY(drop(&m_driver->window(), *fileDrag(path("logo.jpg"))));
            QVERIFY(note()->findChild<QLabel*>()->text().contains(u"logo.jpg"));
            break;
        case NewChoice::ABmpThroughImage:
            writeFile(good, bmpFile(filledImage(Qt::black)));
            m_driver->loadPicture(good);
            break;
        }
        if (choice != NewChoice::AnotherPicture)
            QVERIFY(!note());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        if (choice == NewChoice::AnotherPicture) {
            QTRY_VERIFY(fitDialog());
            QVERIFY(fitDialog()->windowTitle().endsWith(u"logo.jpg"));
            QVERIFY(!note());
            return;
        }
        // The stopped read's report, were it given, is on its way by now.
        QTest::qWait(100);
        QVERIFY(!fitDialog());
        if (choice == NewChoice::ABmpThroughImage)
            QCOMPARE(m_driver->preview(),
                     filledImage(Qt::black).convertToFormat(QImage::Format_RGB32));
        QVERIFY(drop(&m_driver->window(), *fileDrag(path("logo.png"))));
        QTRY_VERIFY(fitDialog());
        QVERIFY(fitDialog()->windowTitle().endsWith(u"logo.png"));
    }
};

QTEST_MAIN(tst_PictureWindow)
#include "tst_picturewindow.moc"
