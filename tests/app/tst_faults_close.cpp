#include "support/BmpFixture.h"
#include "support/OpenDescriptors.h"
#include "support/PrivateRuntime.h"
#include "support/ReceivedText.h"
#include "support/SimulatedDevice.h"
#include "support/WindowDriver.h"

#include "serial/SysfsDeviceLister.h"
#include "terminal/widgets/ConsoleView.h"

#include <QApplication>
#include <QProgressBar>
#include <QtTest>

#include <csignal>

namespace {

enum class Moment { Upload, Flood, Message, FileDialog };

// The device may have read this many commands more than the bar shows: a burst
// of its reading and one look of the window at the port's queue.
constexpr int sentAheadOfBar = 60;

// Long enough for a window that does not close to be noticed, short for a test.
constexpr int programEndTimeoutMs = 5000;

} // namespace

Q_DECLARE_METATYPE(Moment)

// The window closes while something is going on: the program ends, the port
// is released at once, and nothing more goes to the device.
class tst_FaultsClose final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;

    // The program's own loop, as main() runs it; its exit code, or -1 when the
    // program did not end by itself.
    static int runProgram() {
        QTimer::singleShot(programEndTimeoutMs, qApp, [] { QCoreApplication::exit(-1); });
        return QApplication::exec();
    }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
    }
    void cleanup() { m_runtime.reset(); }

    void closingEndsTheProgram_data() {
        QTest::addColumn<Moment>("moment");
        QTest::newRow("during an upload") << Moment::Upload;
        QTest::newRow("during a flood") << Moment::Flood;
        QTest::newRow("while a message is shown") << Moment::Message;
        QTest::newRow("while the file dialog is open") << Moment::FileDialog;
    }
    void closingEndsTheProgram() {
        QFETCH(Moment, moment);
        SimulatedDevice sim(QStringLiteral("closing"));
        // At the line's pace an upload leaves a pty's worth of commands queued.
        QVERIFY(sim.start(moment == Moment::Flood    ? QStringList{QStringLiteral("--flood")}
                          : moment == Moment::Upload ? QStringList{QStringLiteral("--line-rate")}
                                                     : QStringList{}));
        const QString picture = m_runtime->filePath(QStringLiteral("black.bmp"));
        writeFile(picture, bmpFile(filledImage(Qt::black)));

        auto driver = std::make_unique<WindowDriver>(std::make_unique<SysfsDeviceLister>());
        QVERIFY(driver->connectTo(sim.linkPath()));
        Main& window = driver->window();
        auto* progress = qobject_cast<QProgressBar*>(driver->widget(u"UploadProgress"));
        int sentAtClose = -1;
        switch (moment) {
        case Moment::Upload:
            driver->loadPicture(picture);
            connect(progress, &QProgressBar::valueChanged, &window, [&](int sent) {
                if (sent >= 1000 && sentAtClose < 0) {
                    sentAtClose = sent;
                    window.close();
                }
            });
            driver->click(u"SendImg");
            break;
        case Moment::Flood:
            QTRY_VERIFY(lineCount(driver->console()) > 200);
            QTimer::singleShot(0, &window, &QWidget::close);
            break;
        case Moment::Message:
            driver->clickConnect();
            QVERIFY(sim.stop(SIGTERM));
            driver->clickConnect();
            QVERIFY(driver->message());
            QTimer::singleShot(0, &window, &QWidget::close);
            break;
        case Moment::FileDialog:
            driver->click(u"LoadImage");
            QTRY_VERIFY(
                window.findChild<QFileDialog*>(QStringLiteral("CommonDialog"))->isVisible());
            QTimer::singleShot(0, &window, &QWidget::close);
            break;
        }

        QCOMPARE(runProgram(), 0);
        QVERIFY(!window.isVisible());
        QVERIFY(!driver->message());
        QVERIFY(!window.findChild<QFileDialog*>()->isVisible());
        QVERIFY(!driver->port().PortOpen());
        QCOMPARE(openDescriptors(sim.slavePath()), 0);
        if (moment == Moment::Upload)
            QVERIFY(sentAtClose > 0);

        // The program's objects go as main() returns, with nothing left running.
        driver.reset();
        QTest::qWait(200);
        if (sim.isRunning()) {
            QVERIFY(sim.stop(SIGTERM));
            QVERIFY(sim.counts());
            QVERIFY2(sim.counts()->pixelsSet <= std::max(sentAtClose, 0) + sentAheadOfBar,
                     qPrintable(QString::number(sim.counts()->pixelsSet)));
        }
    }
};

QTEST_MAIN(tst_FaultsClose)
#include "tst_faults_close.moc"
