#include "app/Main.h"
#include "image/BmpFixture.h"
#include "image/PictureFit.h"
#include "serial/SysfsDeviceLister.h"
#include "support/PrivateRuntime.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// The window against the real simulated device, found as a user finds it:
// through the Port menu, by the machine's own port scan.
class tst_EndToEnd final : public QObject {
    Q_OBJECT
    PrivateRuntime m_runtime;
    QProcess m_simulator;
    std::unique_ptr<Main> m_main;

    template <typename T = QWidget> T* widget(const char* name) {
        return m_main->findChild<T*>(QLatin1StringView(name));
    }
    QAction* action(const char* name) {
        return m_main->findChild<QAction*>(QLatin1StringView(name));
    }
    ConsoleView* console() { return widget<ConsoleView>("Console"); }
    QString displayPng() const { return m_runtime.filePath(QStringLiteral("display.png")); }

    QAction* simulatedEntry() {
        for (QAction* entry : m_main->findChild<QMenu*>(QStringLiteral("Port"))->actions())
            if (entry->isVisible() && entry->toolTip().contains(u"simulated"))
                return entry;
        return nullptr;
    }

    // What the display shows now, a set pixel black.
    QImage display() const {
        return QImage(displayPng()).convertToFormat(QImage::Format_Grayscale8);
    }

    void sendImage() {
        widget<QPushButton>("SendImg")->click();
        QVERIFY(widget<QProgressBar>("UploadProgress")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!widget("SendImg")->isEnabled(), 30000);
        QVERIFY(!widget<QProgressBar>("UploadProgress")->isVisible());
    }

    void chooseFile(const QString& path) {
        widget<QPushButton>("LoadImage")->click();
        auto* dialog = m_main->findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
        QVERIFY(dialog && dialog->isVisible());
        dialog->selectFile(path);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        m_simulator.start(QStringLiteral(GLCDTERM_SIM_PATH),
                          {QStringLiteral("--headless"), QStringLiteral("--name"),
                           QStringLiteral("endtoend"), QStringLiteral("--png"), displayPng()});
        QVERIFY(m_simulator.waitForReadyRead(5000));

        m_main = std::make_unique<Main>(std::make_unique<SysfsDeviceLister>());
        m_main->show();
        QTRY_VERIFY(simulatedEntry());
        simulatedEntry()->trigger();
        action("Connect")->trigger();
        QCOMPARE(action("Connect")->text(), "Disconnect");
    }
    void cleanupTestCase() {
        m_main.reset();
        m_simulator.terminate();
        QVERIFY(m_simulator.waitForFinished(5000));
    }

    void commandLineGetsTheDevicesReply() {
        widget<QLineEdit>("CommandeTx")->setText(QStringLiteral("hello"));
        widget<QPushButton>("Send")->click();
        QTRY_VERIFY(!console()->receivedLines().isEmpty());
        QCOMPARE(console()->receivedLines().last(), QByteArray("? hello"));
    }

    // Enter in the console clicks SEND, the default button, while it can be
    // clicked; what was typed into the console stays in front of the reply.
    void enterInTheConsoleSendsTheEntry() {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        console()->setFocus();
        QTest::keyClicks(console(), QStringLiteral("ab"));
        widget<QLineEdit>("CommandeTx")->setText(QStringLiteral("enter"));
        QTest::keyClick(console(), Qt::Key_Return);
        QTRY_COMPARE(console()->receivedLines().last(), QByteArray("ab? enter"));
        QCOMPARE(widget<QLineEdit>("CommandeTx")->text(), QString());
        QVERIFY(console()->hasFocus());
    }

    void clearConsoleEmptiesItThroughTheDevice() {
        QTRY_VERIFY(!console()->shownText().isEmpty());
        widget<QPushButton>("ClearConsole")->click();
        QTRY_VERIFY(console()->shownText().isEmpty());
        QCOMPARE(console()->lines().characters(), 0);
    }

    void uploadedPictureComesBackPixelForPixel() {
        QImage picture(128, 64, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            painter.drawRect(0, 0, 127, 63);
            painter.drawEllipse(QPoint(40, 32), 24, 24);
            painter.drawText(QRect(70, 10, 56, 44), Qt::AlignCenter, QStringLiteral("GLCD"));
            painter.fillRect(QRect(100, 50, 10, 8), QColor(254, 255, 255));
        }
        const QString bmp = m_runtime.filePath(QStringLiteral("picture.bmp"));
        writeFile(bmp, bmpFile(picture));
        chooseFile(bmp);
        QTRY_VERIFY(widget("SendImg")->isEnabled());

        sendImage();

        QImage expected(128, 64, QImage::Format_Grayscale8);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                expected.setPixel(x, y, qRed(picture.pixel(x, y)) == 255 ? qRgb(255, 255, 255) : 0);
        QTRY_COMPARE(display(), expected);
    }

    // A photo dropped on the window, dithered in the fit dialog, used and sent.
    void droppedPictureShowsOnTheDisplayAsFitted() {
        const QString photo = QFINDTESTDATA("../image/data/photo.png");
        QMimeData drag;
        drag.setUrls({QUrl::fromLocalFile(photo)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &drop);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_main->findChild<QDialog*>(QStringLiteral("PictureFitDialog"))));
        auto* dithering = dialog->findChild<QComboBox*>(QStringLiteral("Dithering"));
        dithering->setCurrentIndex(dithering->findData(int(Dithering::Atkinson)));
        dialog->findChild<QPushButton*>(QStringLiteral("Use"))->click();
        QTRY_VERIFY(!m_main->findChild<QDialog*>(QStringLiteral("PictureFitDialog")));
        QVERIFY(widget("SendImg")->isEnabled());

        sendImage();
        FitOptions options;
        options.dithering = Dithering::Atkinson;
        const QImage expected =
            fitPicture(QImage(photo), options).image().convertToFormat(QImage::Format_Grayscale8);
        QTRY_COMPARE(display(), expected);
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
