/*
 * Each test starts from a fresh main window on which a photo has been dropped, and waits for the
 * fit dialog this opens. The tests then look at that dialog from two sides: in process, through
 * its widgets, to read a text or change a choice, and over AT-SPI, through askAtspi, to see what
 * is published about the same controls. What the widget shows is compared with what the bus
 * answers. The window driver is the only state shared, and it is rebuilt around every test.
 */
#include "app/UserSettings.h"
#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/FakeDeviceLister.h"
#include "support/FileDrop.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace {

// The dialog's name on the bus, first in every path asked for here. Its object name, which
// findChild needs, is a different string.
const QString dialogName = QStringLiteral("Fit a picture");

// Roles a user works; the panels and fillers that hold them need no name.
const QStringList controlRoles{QStringLiteral("push button"), QStringLiteral("combo box"),
                               QStringLiteral("slider"),      QStringLiteral("spin button"),
                               QStringLiteral("check box"),   QStringLiteral("image")};

} // namespace

// The fit dialog as a screen reader gets it over the accessibility bus: every
// control by its name, each choice by its label and its current item, and the
// dark-pixel count, which the preview's description also gives.
class tst_FitDialogAccessible final : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowDriver> m_driver;

    // Looked up anew on each call and null until the dialog exists. The tests use the result
    // unchecked because a failed init() keeps them from running.
    QDialog* dialog() const {
        return m_driver->window().findChild<QDialog*>(QStringLiteral("PictureFitDialog"));
    }

private slots:
    void init() {
        // Cleared before the window is built, so that it cannot start from settings an earlier
        // test or run left behind.
        userSettings().clear();
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        drop(&m_driver->window(), *fileDrag(QFINDTESTDATA("../image/data/photo.png")));
        // The dialog may appear only after the drop has returned, so this polls, testing for null
        // before visibility.
        QTRY_VERIFY(dialog() && dialog()->isVisible());
    }
    void cleanup() { m_driver.reset(); }

    void controlsHaveTheirNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::newRow("preview") << "Picture as the device shows it"
                                 << "image";
        QTest::newRow("threshold") << "Threshold"
                                   << "slider";
        QTest::newRow("threshold value") << "Threshold value"
                                         << "spin button";
        QTest::newRow("invert") << "Invert"
                                << "check box";
        QTest::newRow("use") << "Use"
                             << "push button";
        QTest::newRow("save") << "Save as BMP…"
                              << "push button";
        QTest::newRow("cancel") << "Cancel"
                                << "push button";
    }
    void controlsHaveTheirNames() {
        QFETCH(QString, name);
        QFETCH(QString, role);
        const AtspiAnswer answer = askAtspi({.path = {dialogName, name}, .role = role});
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QVERIFY(answer.hasState(QStringLiteral("showing")));
    }

    // On this platform a combo box is named by its item; its label names the setting.
    void choicesAreReadWithTheirLabels_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("item");
        // The number is a zero-based index into the box, and the last column is the text expected
        // there: 1 is the second entry. Reordering a box's entries breaks its row.
        QTest::newRow("placement") << "Placement"
                                   << "Placement:" << 1 << "Fill, cropped";
        QTest::newRow("background") << "Background"
                                    << "Background:" << 1 << "Black";
        QTest::newRow("dithering") << "Dithering"
                                   << "Dithering:" << 2 << "Atkinson";
    }
    void choicesAreReadWithTheirLabels() {
        QFETCH(QString, box);
        QFETCH(QString, label);
        QFETCH(int, choice);
        QFETCH(QString, item);
        auto* combo = dialog()->findChild<QComboBox*>(box);
        // The box has to be asked for by the item it shows now, since that name is gone once the
        // choice changes.
        const AtspiAnswer before = askAtspi(
            {.path = {dialogName, combo->currentText()}, .role = QStringLiteral("combo box")});
        QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
        QCOMPARE(before.labels(), QStringList{label});

        combo->setCurrentIndex(choice);
        // For dithering, index 2 must make the box answer to "Atkinson" while its label is still
        // "Dithering:".
        const AtspiAnswer after =
            askAtspi({.path = {dialogName, item}, .role = QStringLiteral("combo box")});
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        QCOMPARE(after.labels(), QStringList{label});
    }

    void theDarkPixelCountIsRead() {
        // The count depends on the photo, so only its ending is fixed here; the full text then
        // serves as the name to find and as the description to expect.
        const QString count = dialog()->findChild<QLabel*>(QStringLiteral("DarkPixels"))->text();
        QVERIFY(count.endsWith(u" s to send at 115200 baud"));
        const AtspiAnswer label =
            askAtspi({.path = {dialogName, count}, .role = QStringLiteral("label")});
        QVERIFY2(label.error.isEmpty(), qPrintable(label.error));
        const AtspiAnswer preview =
            askAtspi({.path = {dialogName, "Picture as the device shows it"}});
        // A missing description reads as an empty string, which cannot equal the count, already
        // known to have its ending.
        QCOMPARE(preview.object[u"description"].toString(), count);
    }

    void noControlIsUnnamed() {
        const AtspiAnswer tree = askAtspi({.path = {dialogName}, .tree = true});
        QVERIFY2(tree.error.isEmpty(), qPrintable(tree.error));
        // With no controls found, the check for unnamed ones would pass on an empty list; the
        // count at the end rules that out.
        const QList<QJsonObject> controls = controlsBelow(tree.object, controlRoles);
        const QStringList unnamed = unnamedRoles(controls);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
        // Three buttons, three choices, the slider, the number, the box and the preview.
        QCOMPARE(controls.size(), 10);
    }
};

GLCDTERM_ATSPI_TEST_MAIN(tst_FitDialogAccessible)
#include "tst_fitdialogaccessible.moc"
