/*
 * Drives the fit dialog through its named child widgets, as a user would, and compares what it
 * shows, saves and hands on with what the fitter computes directly for the same options. init()
 * clears the saved options and opens a fresh dialog on the sample photo, and cleanup() deletes it.
 * openDialog() gives the dialog and the test the same fitter, so an expected picture always comes
 * from the picture on show. Within one test the saved options outlive a dialog, which is how the
 * tests follow them from one picture to the next.
 */
#include "app/PictureFitDialog.h"
#include "app/PictureFitting.h"
#include "app/SavedFitOptions.h"

#include "app/UserSettings.h"
#include "support/BmpFixture.h"
#include "support/FileDialogInput.h"
#include "support/LoaderRig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// QTest stores and fetches data columns by metatype, so a type used with addColumn() and QFETCH
// has to be known as one.
Q_DECLARE_METATYPE(FitOptions)
using Change = std::function<void(QDialog&)>;
Q_DECLARE_METATYPE(Change)

namespace {

// Searches all levels below the parent, by type as well as by name. A missing widget ends the
// whole run in qFatal(), so callers can use the reference without a check.
template <typename T> T& child(const QObject& parent, const char* name) {
    auto* found = parent.findChild<T*>(QLatin1StringView(name));
    if (!found)
        qFatal("no %s", name);
    return *found;
}

// QImage comparison takes the format into account, so this and expectedPreview() both convert to
// RGB32; otherwise equal pixels could compare as different.
QImage preview(const QDialog& dialog) {
    return child<QLabel>(dialog, "FitPreview")
        .pixmap()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// scaled() uses its fast mode by default, which repeats pixels and blends none, so each black or
// white pixel stays a hard-edged block.
QImage expectedPreview(const MonoPicture& picture) {
    return picture.image()
        .scaled(128 * PictureFitDialog::previewScale, 64 * PictureFitDialog::previewScale)
        .convertToFormat(QImage::Format_RGB32);
}

// Setting the index emits currentIndexChanged only if the index differs from the present one, and
// never activated(), which is kept for the user's own choice.
void choose(QDialog& dialog, const char* box, int index) {
    child<QComboBox>(dialog, box).setCurrentIndex(index);
}

} // namespace

class tst_PictureFitDialog final : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;
    // Passed to every dialog as its window, so it has to be on show before the first one opens and
    // to outlive them all.
    QWidget m_window;
    // Read while the test object is built. A file that isn't found leaves a null image, which
    // initTestCase() turns into a failure before any test runs.
    QImage m_photo{QFINDTESTDATA("../image/data/photo.png")};
    std::shared_ptr<const PictureFitter> m_fitter;
    // Becomes null when the dialog is destroyed, whoever does it. Tests of closing wait for that,
    // and cleanup() can delete it either way.
    QPointer<PictureFitDialog> m_dialog;

    QString path(const char* name) const { return m_folder.filePath(QLatin1StringView(name)); }

    // Only replaces the pointer, so a test that opens a second dialog must first delete the old
    // one or wait until it is gone. open() returns at once, without an event loop of its own, so
    // the test can go on to click.
    void openDialog(const QImage& picture, const QString& fileName) {
        m_fitter = std::make_shared<const PictureFitter>(picture);
        m_dialog = rememberingFitDialog(fileName, m_fitter, m_window);
        m_dialog->open();
    }
    QFileDialog& saveDialog() { return child<QFileDialog>(*m_dialog, "SaveBmpDialog"); }
    void click(const char* button) {
        QTest::mouseClick(&child<QPushButton>(*m_dialog, button), Qt::LeftButton);
    }
    // Save as BMP…, then the dialog hands `fileName` back as chosen.
    void saveAs(const QString& fileName) {
        click("SaveBmp");
        QVERIFY(saveDialog().isVisible());
        handBack(saveDialog(), fileName);
    }
    // Null both for a box that doesn't exist and for one that is hidden. Unlike child(), it
    // doesn't end the run, so it can be polled with QTRY_VERIFY.
    [[nodiscard]] QMessageBox* shown(const char* name) const {
        auto* box = m_dialog->findChild<QMessageBox*>(QLatin1StringView(name));
        return box && box->isVisible() ? box : nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(!m_photo.isNull());
        m_window.show();
    }
    // Each test starts from the options of a first run.
    void init() {
        // Has to come before the dialog is opened, since a new dialog starts from the saved
        // options and would show those of the test before.
        userSettings().clear();
        openDialog(m_photo, path("photo.png"));
    }
    void cleanup() {
        // Deleting a null pointer does nothing, so this also suits tests whose dialog has already
        // closed itself.
        delete m_dialog;
        // A modal window left open would block the clicks of the next test.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void opensWindowModalWithTheDefaults() {
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->windowModality(), Qt::WindowModal);
        QVERIFY(m_dialog->windowTitle().contains(u"photo.png"));
        QCOMPARE(preview(*m_dialog), expectedPreview(m_fitter->fit(FitOptions())));
    }

    // Each row pairs one action on the controls with the complete options it should lead to. Box
    // indexes follow the order of the entries: for Placement, 0 is Fit, 1 is Fill and 2 is
    // Stretch.
    void previewFollowsEachControl_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<FitOptions>("options");
        // Braces fill FitOptions in member order, and dithering comes after placement, background
        // and threshold. Setting the one member leaves the others at their defaults without
        // spelling them out.
        const auto dithered = [](Dithering dithering) {
            FitOptions options;
            options.dithering = dithering;
            return options;
        };
        // The lambda is wrapped in Change because a value streamed into a row must have exactly
        // the type of its column.
        QTest::newRow("fill") << Change([](QDialog& d) { choose(d, "Placement", 1); })
                              << FitOptions{Placement::Fill};
        QTest::newRow("stretch") << Change([](QDialog& d) { choose(d, "Placement", 2); })
                                 << FitOptions{Placement::Stretch};
        QTest::newRow("black background") << Change([](QDialog& d) { choose(d, "Background", 1); })
                                          << FitOptions{Placement::Fit, Background::Black};
        QTest::newRow("threshold slider")
            << Change([](QDialog& d) { child<QSlider>(d, "Threshold").setValue(60); })
            << FitOptions{Placement::Fit, Background::White, 60};
        QTest::newRow("threshold number")
            << Change([](QDialog& d) { child<QSpinBox>(d, "ThresholdValue").setValue(200); })
            << FitOptions{Placement::Fit, Background::White, 200};
        QTest::newRow("Floyd-Steinberg") << Change([](QDialog& d) { choose(d, "Dithering", 1); })
                                         << dithered(Dithering::FloydSteinberg);
        QTest::newRow("Atkinson") << Change([](QDialog& d) { choose(d, "Dithering", 2); })
                                  << dithered(Dithering::Atkinson);
        QTest::newRow("Jarvis-Judice-Ninke")
            << Change([](QDialog& d) { choose(d, "Dithering", 3); })
            << dithered(Dithering::JarvisJudiceNinke);
        QTest::newRow("Bayer") << Change([](QDialog& d) { choose(d, "Dithering", 4); })
                               << dithered(Dithering::Bayer4x4);
        QTest::newRow("invert") << Change([](QDialog& d) {
            child<QCheckBox>(d, "Invert").click();
        }) << FitOptions{Placement::Fit, Background::White, 128, Dithering::None, true};
        QTest::newRow("all at once") << Change([](QDialog& d) {
            choose(d, "Placement", 2);
            choose(d, "Background", 1);
            child<QSpinBox>(d, "ThresholdValue").setValue(90);
            choose(d, "Dithering", 2);
            child<QCheckBox>(d, "Invert").setChecked(true);
        }) << FitOptions{Placement::Stretch, Background::Black, 90, Dithering::Atkinson, true};
    }
    void previewFollowsEachControl() {
        QFETCH(Change, change);
        QFETCH(FitOptions, options);
        const QImage before = preview(*m_dialog);
        change(*m_dialog);
        // Shows that the change has a visible effect on this photo. Without it, a row whose
        // options happen to give the default picture would pass even if the control did nothing.
        QVERIFY(preview(*m_dialog) != before);
        QCOMPARE(preview(*m_dialog), expectedPreview(m_fitter->fit(options)));
    }

    // Set on one picture, the options are there for the next, and in the
    // settings file for the next run.
    void optionsAreKeptForTheNextPictureAndRun() {
        choose(*m_dialog, "Placement", 1);
        choose(*m_dialog, "Background", 1);
        child<QSpinBox>(*m_dialog, "ThresholdValue").setValue(90);
        choose(*m_dialog, "Dithering", 2);
        child<QCheckBox>(*m_dialog, "Invert").setChecked(true);
        // Leaves by Cancel, so the options must be kept even when the picture isn't used.
        click("Cancel");
        QTRY_VERIFY(!m_dialog);

        // Another picture than before, so the final comparison can't be met by a preview left over
        // from the first dialog.
        QImage other = m_photo.mirrored();
        openDialog(other, path("other.png"));
        const FitOptions kept{Placement::Fill, Background::Black, 90, Dithering::Atkinson, true};
        QCOMPARE(child<QComboBox>(*m_dialog, "Placement").currentIndex(), 1);
        QCOMPARE(child<QComboBox>(*m_dialog, "Background").currentIndex(), 1);
        QCOMPARE(child<QSlider>(*m_dialog, "Threshold").value(), 90);
        QCOMPARE(child<QSpinBox>(*m_dialog, "ThresholdValue").value(), 90);
        QCOMPARE(child<QComboBox>(*m_dialog, "Dithering").currentIndex(), 2);
        QVERIFY(child<QCheckBox>(*m_dialog, "Invert").isChecked());
        QCOMPARE(preview(*m_dialog), expectedPreview(m_fitter->fit(kept)));

        QSettings settings = userSettings();
        // QSettings writes to disk with a delay; sync() makes the file current before it is read
        // as text.
        settings.sync();
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Looks at the raw file because QSettings objects on the same file in one process share
        // their values, so nextRun alone wouldn't prove that anything reached the disk. The key
        // fit/threshold is stored as threshold=90 in the section [fit].
        QVERIFY(file.readAll().contains("threshold=90"));
        QSettings nextRun(settings.fileName(), QSettings::IniFormat);
        QCOMPARE(savedFitOptions(nextRun), kept);
    }

    void savedOptionsAreReadBack_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<FitOptions>("options");
        QTest::newRow("nothing stored") << QVariantMap() << FitOptions();
        // The last index of each box together with the lowest threshold. These values must be
        // taken as they are, while the row "out of range" goes one step past a limit with each: 3,
        // -1, 256 and 5.
        QTest::newRow("each one") << QVariantMap{{"fit/placement", 2},
                                                 {"fit/background", 1},
                                                 {"fit/threshold", 0},
                                                 {"fit/dithering", 4},
                                                 {"fit/invert", true}}
                                  << FitOptions{Placement::Stretch, Background::Black, 0,
                                                Dithering::Bayer4x4, true};
        QTest::newRow("the highest threshold")
            << QVariantMap{{"fit/threshold", 255}}
            << FitOptions{Placement::Fit, Background::White, 255};
        // Edited by hand, or left by another version: the default instead.
        QTest::newRow("out of range") << QVariantMap{{"fit/placement", 3},
                                                     {"fit/background", -1},
                                                     {"fit/threshold", 256},
                                                     {"fit/dithering", 5}}
                                      << FitOptions();
        // A failed conversion to a number gives 0, which is a valid placement and a valid
        // threshold. For placement 0 is the default anyway, so it is "dark" that shows whether the
        // failure is noticed.
        QTest::newRow("not numbers")
            << QVariantMap{{"fit/placement", "fill"}, {"fit/threshold", "dark"}} << FitOptions();
    }
    void savedOptionsAreReadBack() {
        QFETCH(QVariantMap, stored);
        QFETCH(FitOptions, options);
        QSettings settings(path("options.ini"), QSettings::IniFormat);
        // All rows use the same file, so the values of the row before have to go first. Keys a row
        // doesn't name are then really absent.
        settings.clear();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        QCOMPARE(savedFitOptions(settings), options);
        // What is saved reads back as it was.
        saveFitOptions(settings, options);
        // For the rows with unusable values this also shows that saving replaces them with the
        // defaults.
        QCOMPARE(savedFitOptions(settings), options);
    }

    // Tests both directions, with a different value each time, so neither control can pass by
    // keeping what the other was given before.
    void thresholdSliderAndNumberAreOne() {
        child<QSlider>(*m_dialog, "Threshold").setValue(17);
        QCOMPARE(child<QSpinBox>(*m_dialog, "ThresholdValue").value(), 17);
        child<QSpinBox>(*m_dialog, "ThresholdValue").setValue(230);
        QCOMPARE(child<QSlider>(*m_dialog, "Threshold").value(), 230);
    }

    void darkPixelsAndTheirUploadTime_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("white") << QColor(Qt::white)
                               << "0 dark pixels: about 0.0 s to send at 115200 baud";
        // 8192 commands of 5 bytes, 10 bits each, at 115200 bits a second.
        QTest::newRow("black") << QColor(Qt::black)
                               << "8192 dark pixels: about 3.6 s to send at 115200 baud";
    }
    void darkPixelsAndTheirUploadTime() {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        delete m_dialog;
        openDialog(filledImage(colour), path("plain.png"));
        QCOMPARE(child<QLabel>(*m_dialog, "DarkPixels").text(), text);
        // Half of them: a 2:1 picture whose left half is black.
        QImage half = filledImage(Qt::white);
        // Blackens 64 columns in 64 rows, 4096 pixels. At 50 bits each that is 204,800 bits, or
        // 1.78 s at 115200 baud, shown as 1.8.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                half.setPixelColor(x, y, Qt::black);
        delete m_dialog;
        openDialog(half, path("half.png"));
        QCOMPARE(child<QLabel>(*m_dialog, "DarkPixels").text(),
                 QStringLiteral("4096 dark pixels: about 1.8 s to send at 115200 baud"));
    }

    void everyControlHasAnAccessibleName() {
        const QList<QWidget*> widgets = m_dialog->findChildren<QWidget*>();
        int controls = 0;
        for (QWidget* widget : widgets) {
            const bool control =
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
                || qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
                || widget->objectName() == u"FitPreview";
            // Drops the inner parts of widgets that live in a window of their own, such as the
            // scroll bars in a combo box's popup list.
            if (!control || widget->window() != m_dialog)
                continue;
            ++controls;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(widget->metaObject()->className() + (u' ' + widget->objectName())));
        }
        // Three combo boxes, the slider, the spin box, the check box, the buttons Use, Cancel and
        // SaveBmp, and the preview. The exact count keeps the loop from passing with controls
        // unseen, and must be changed along with the dialog.
        QCOMPARE(controls, 10);
    }

    void useHandsOnTheShownPictureAndCloses() {
        choose(*m_dialog, "Dithering", 1);
        QSignalSpy used(m_dialog.data(), &PictureFitDialog::used);
        click("Use");
        // Checked straight after the click with no waiting, so the signal has to be emitted while
        // the click is handled.
        QCOMPARE(used.size(), 1);
        FitOptions options;
        options.dithering = Dithering::FloydSteinberg;
        QVERIFY(used.first().first().value<MonoPicture>() == m_fitter->fit(options));
        QTRY_VERIFY(!m_dialog);
    }

    void cancelHandsOnNothing() {
        QSignalSpy used(m_dialog.data(), &PictureFitDialog::used);
        click("Cancel");
        QTRY_VERIFY(!m_dialog);
        // Counted only once the dialog is gone, so that a signal sent while closing would be
        // caught too.
        QCOMPARE(used.size(), 0);
    }

    void savedBmpIsTheShownPictureAndLoadsThroughImage() {
        choose(*m_dialog, "Dithering", 3);
        click("SaveBmp");
        QVERIFY(saveDialog().isVisible());
        QCOMPARE(saveDialog().acceptMode(), QFileDialog::AcceptSave);
        // Beside the picture, under a name of its own.
        QCOMPARE(saveDialog().selectedFiles().value(0), path("photo-128x64.bmp"));
        // QFileDialog makes done() protected while QDialog has it public, hence the cast. The call
        // is virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(saveDialog()).done(QDialog::Rejected);

        saveAs(path("saved.bmp"));
        FitOptions options;
        options.dithering = Dithering::JarvisJudiceNinke;
        const MonoPicture shown = m_fitter->fit(options);
        QFile saved(path("saved.bmp"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), shown.bmpFile());
        QCOMPARE(child<QLabel>(*m_dialog, "Saved").text(),
                 QStringLiteral("Saved as %1.").arg(path("saved.bmp")));
        QVERIFY(m_dialog->isVisible());

        // Loads the file through the other way in and compares the bitmap text, so the BMP must be
        // accepted there and keep every pixel.
        LoaderRig rig;
        rig.load(path("saved.bmp"));
        QCOMPARE(rig.refusal(), QString());
        QCOMPARE(rig.bitmapText(), shown.bitmapText());
    }

    void replacingAFileIsAskedFirst() {
        writeFile(path("existing.bmp"), "keep me");
        saveAs(path("existing.bmp"));
        QMessageBox* question = shown("ReplaceQuestion");
        QVERIFY(question);
        QVERIFY(question->text().contains(path("existing.bmp")));
        QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
        QFile file(path("existing.bmp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        // The same QFile is opened again below to read the replaced contents, and open() fails on
        // a file that is already open.
        file.close();

        saveAs(path("existing.bmp"));
        // shown() looks at a single box of that name and gives null while it is hidden, so this
        // waits until the one found is a visible question, not the one already answered.
        QTRY_VERIFY(shown("ReplaceQuestion"));
        QTest::mouseClick(shown("ReplaceQuestion")->button(QMessageBox::Yes), Qt::LeftButton);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_fitter->fit(FitOptions()).bmpFile());
    }

    void aFailedSaveSaysWhy() {
        // A missing folder makes the write fail whatever rights the user has, even as root, and
        // fixes the system's reason quoted in the message.
        const QString target = path("no-such-folder/picture.bmp");
        saveAs(target);
        QMessageBox* message = shown("Message");
        QVERIFY(message);
        QCOMPARE(message->text(),
                 QStringLiteral("%1 cannot be written: No such file or directory.").arg(target));
        QVERIFY(child<QLabel>(*m_dialog, "Saved").text().isEmpty());
        QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
        QVERIFY(m_dialog->isVisible());
    }
};

// Creates the QApplication that widgets need before it builds the test object. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_PictureFitDialog)
#include "tst_picturefitdialog.moc"
