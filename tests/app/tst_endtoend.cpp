/*
 * Drives the connected window as a user would and checks what comes back from the simulated
 * device: replies in the console, and pictures in the PNG file that stands for its display.
 * Simulator and window are set up once and shared, so the tests run in their declared order on one
 * console and one display. The picture tests get a picture into the window, send it through
 * sendImage() and compare the display with an image computed here.
 */
#include "support/BmpFixture.h"
#include "support/FileDrop.h"
#include "support/PrivateRuntime.h"
#include "support/ReceivedText.h"
#include "support/SimulatedDevice.h"
#include "support/WindowDriver.h"

#include "image/PictureFit.h"
#include "terminal/widgets/ConsoleView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

#include <csignal>

// The window against the real simulated device, found as a user finds it:
// through the Port menu, by the machine's own port scan.
class tst_EndToEnd final : public QObject {
    Q_OBJECT
    PrivateRuntime m_runtime;
    std::unique_ptr<SimulatedDevice> m_simulator;
    std::unique_ptr<WindowDriver> m_driver;

    QString displayPng() const { return m_runtime.filePath(QStringLiteral("display.png")); }

    // What the display shows now, a set pixel black.
    QImage display() const {
        // Loaded from the file at each call, so a retried comparison sees new contents. A file
        // that cannot be loaded gives a null image, which equals no expected picture.
        return QImage(displayPng()).convertToFormat(QImage::Format_Grayscale8);
    }

    // Needs a picture already loaded, with SendImg enabled. Returns once the window has finished
    // the upload, though the display file may follow later, so callers retry their comparison.
    void sendImage() {
        m_driver->click(u"SendImg");
        QVERIFY(m_driver->widget(u"UploadProgress")->isVisible());
        // The button going disabled marks the end of the upload, not its start; the progress bar
        // must be hidden by then.
        QTRY_VERIFY_WITH_TIMEOUT(!m_driver->widget(u"SendImg")->isEnabled(), 30000);
        QVERIFY(!m_driver->widget(u"UploadProgress")->isVisible());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        // The simulator gets the same path that display() reads. It has to be running before the
        // window connects to its link.
        m_simulator = std::make_unique<SimulatedDevice>(QStringLiteral("endtoend"), displayPng());
        QVERIFY(m_simulator->start());

        m_driver = std::make_unique<WindowDriver>();
        QVERIFY(m_driver->connectTo(m_simulator->linkPath()));
    }
    void cleanupTestCase() {
        // The window goes first, so it does not see its device vanish while still connected.
        m_driver.reset();
        QVERIFY(m_simulator->stop(SIGTERM));
    }

    void commandLineGetsTheDevicesReply() {
        // As the first test it finds no reply in the console yet, so the first line to arrive
        // answers this command.
        m_driver->typeLine(QStringLiteral("hello"));
        QTRY_VERIFY(!receivedLines(m_driver->console()).isEmpty());
        QCOMPARE(receivedLines(m_driver->console()).last(), QByteArray("? hello"));
    }

    // Enter in the console clicks SEND, the default button, while it can be
    // clicked; what was typed into the console stays on its line, above the reply.
    void enterInTheConsoleSendsTheEntry() {
        // Only a widget in the active window has the keyboard focus, which the last check relies
        // on.
        m_driver->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->window()));
        ConsoleView& console = m_driver->console();
        auto* entry = qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"));
        console.setFocus();
        QTest::keyClicks(&console, QStringLiteral("ab"));
        entry->setText(QStringLiteral("enter"));
        QTest::keyClick(&console, Qt::Key_Return);
        QTRY_COMPARE(receivedLines(console).last(), QByteArray("? enter"));
        // Checked only after the reply has arrived; "ab" must be a line of its own, not joined to
        // the reply.
        QCOMPARE(receivedLines(console).last(2), (QList<QByteArray>{"ab", "? enter"}));
        QCOMPARE(entry->text(), QString());
        // The button is clicked from the keyboard without taking the focus from the console.
        QVERIFY(console.hasFocus());
    }

    void clearConsoleEmptiesItThroughTheDevice() {
        // Makes sure there is something to clear; on an empty console the wait after the click
        // would prove nothing.
        QTRY_VERIFY(!m_driver->console().shownText().isEmpty());
        m_driver->click(u"ClearConsole");
        QTRY_VERIFY(m_driver->console().shownText().isEmpty());
        QCOMPARE(m_driver->console().lines().characters(), 0);
    }

    void uploadedPictureComesBackPixelForPixel() {
        QImage picture(128, 64, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The painter lives in its own block, so that painting has ended before the picture is
            // written out.
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            // A one-pixel outline of width 127 covers columns 0 to 127, and of height 63 rows 0 to
            // 63, so all four edges of the picture are tested.
            painter.drawRect(0, 0, 127, 63);
            painter.drawEllipse(QPoint(40, 32), 24, 24);
            painter.drawText(QRect(70, 10, 56, 44), Qt::AlignCenter, QStringLiteral("GLCD"));
            // Almost white: its red of 254 is not 255, so these pixels must still come back black.
            painter.fillRect(QRect(100, 50, 10, 8), QColor(254, 255, 255));
        }
        const QString bmp = m_runtime.filePath(QStringLiteral("picture.bmp"));
        writeFile(bmp, bmpFile(picture));
        m_driver->loadPicture(bmp);
        QTRY_VERIFY(m_driver->widget(u"SendImg")->isEnabled());

        sendImage();

        QImage expected(128, 64, QImage::Format_Grayscale8);
        // Any pixel whose red is below 255 is expected black, so the grey edges of smoothed text
        // count as set too.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                expected.setPixel(x, y, qRed(picture.pixel(x, y)) == 255 ? qRgb(255, 255, 255) : 0);
        QTRY_COMPARE(display(), expected);
    }

    // A photo dropped on the window, dithered in the fit dialog, used and sent.
    void droppedPictureShowsOnTheDisplayAsFitted() {
        const QString photo = QFINDTESTDATA("../image/data/photo.png");
        QVERIFY(drop(&m_driver->window(), *fileDrag(photo)));
        QDialog* dialog = nullptr;
        // The dialog opens some time after the drop, so the search is repeated and its last result
        // kept.
        QTRY_VERIFY(
            (dialog = m_driver->window().findChild<QDialog*>(QStringLiteral("PictureFitDialog"))));
        auto* dithering = dialog->findChild<QComboBox*>(QStringLiteral("Dithering"));
        // The entry is chosen by its stored value, so the order of the list does not matter.
        dithering->setCurrentIndex(dithering->findData(int(Dithering::Atkinson)));
        dialog->findChild<QPushButton*>(QStringLiteral("Use"))->click();
        // The search comes up empty only when the dialog is gone from the window's children, not
        // when it is merely hidden.
        QTRY_VERIFY(!m_driver->window().findChild<QDialog*>(QStringLiteral("PictureFitDialog")));
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());

        sendImage();
        // Only the dithering differs from the defaults, so the comparison also needs the dialog to
        // have started with the default options.
        FitOptions options;
        options.dithering = Dithering::Atkinson;
        const QImage expected =
            fitPicture(QImage(photo), options).image().convertToFormat(QImage::Format_Grayscale8);
        // The display may still show the picture of the test before, hence the retry.
        QTRY_COMPARE(display(), expected);
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
