#include "WindowDriver.h"
#include "image/BmpFixture.h"
#include "support/FakeDeviceLister.h"
#include "support/Pty.h"
#include "terminal/ConsoleView.h"

#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Change { None, Shrinks, Grows, Vanishes };

constexpr qint64 twoGigabytes = qint64(2) << 30;
// More than a load needs, less than any file that was read through.
constexpr qint64 readAllowance = 1 << 20;

// Bytes this process has read so far, by any read() call.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.sliced(7).toLongLong();
    return -1;
}

// Opens a named pipe for writing after a while, so that a reader blocked on
// opening it is let go; says whether it had to.
class PipeRescue final {
public:
    explicit PipeRescue(QByteArray path)
        : m_thread([this, path = std::move(path)] {
            for (int i = 0; i < 50 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (m_done)
                return;
            m_rescued = true;
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }) {}
    ~PipeRescue() { finish(); }
    bool finish() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(Change)

// Whatever the user chooses as the picture, and whatever happens to it before
// it is read: the window reads only what a picture can hold, never blocks, and
// takes the next good picture as always.
class tst_FaultsFiles final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    [[nodiscard]] QString file(const QString& name) const { return m_dir.filePath(name); }

    // After any fault the next good picture loads and can be sent.
    void verifyStillLoads() {
        const QString good = file(QStringLiteral("good.bmp"));
        writeFile(good, bmpFile(filledImage(Qt::black)));
        m_driver->loadPicture(good);
        QCOMPARE(m_driver->window().ImgTmp.size(), 8320);
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());
        QCOMPARE(openDescriptors(good), 0);
    }

private slots:
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        m_driver->detect();
        m_driver->choose(1);
        m_driver->clickConnect();
        QVERIFY(m_driver->connected());
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

    void changedBetweenTheDialogAndTheRead_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("reason"); // empty: rejected by its length, without a message
        QTest::newRow("unchanged") << Change::None << QString();
        QTest::newRow("shrinks by a byte") << Change::Shrinks << QString();
        QTest::newRow("grows by a byte") << Change::Grows << QString();
        QTest::newRow("vanishes") << Change::Vanishes
                                  << QStringLiteral("No such file or directory");
    }
    void changedBetweenTheDialogAndTheRead() {
        QFETCH(Change, change);
        QFETCH(QString, reason);
        const QString path = file(QStringLiteral("changing.bmp"));
        writeFile(path, bmpFile(filledImage(Qt::black)));
        m_driver->choosePicture(path);
        switch (change) {
        case Change::None:
            break;
        case Change::Shrinks:
            QVERIFY(QFile::resize(path, 24629));
            break;
        case Change::Grows:
            QVERIFY(QFile::resize(path, 24631));
            break;
        case Change::Vanishes:
            QVERIFY(QFile::remove(path));
            break;
        }
        m_driver->pressOpen();

        QCOMPARE(m_driver->window().ImgTmp.isEmpty(), change != Change::None);
        QCOMPARE(m_driver->widget(u"SendImg")->isEnabled(), change == Change::None);
        if (reason.isEmpty()) {
            QVERIFY(!m_driver->message());
        } else {
            QVERIFY(m_driver->message());
            const QString text = m_driver->message()->text();
            QVERIFY2(text.contains(path) && text.contains(reason), qPrintable(text));
            m_driver->message()->button(QMessageBox::Ok)->click();
        }
        QCOMPARE(openDescriptors(path), 0);
        verifyStillLoads();
    }

    // Files no picture comes from, handed back as a dialog may hand back any name.
    void notAPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>(
            "told"); // else rejected by its length, as any file of another length
        const QString sparse = file(QStringLiteral("huge.bmp"));
        {
            QFile huge(sparse);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // A BMP header in front, as a real picture of that size would have.
            QVERIFY(huge.write(bmpFile(filledImage(Qt::black)).first(54)) == 54);
            QVERIFY(huge.resize(twoGigabytes));
        }
        const QString pipe = file(QStringLiteral("pipe.bmp"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QTest::newRow("2 GB sparse file") << sparse << false;
        QTest::newRow("named pipe with no writer") << pipe << false;
        // Named as a picture, since the dialog adds ".bmp" to a name without it.
        const QString zero = file(QStringLiteral("zero.bmp"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        const QString folder = file(QStringLiteral("folder.bmp"));
        QVERIFY(QDir().mkdir(folder));
        QTest::newRow("endless device") << zero << false;
        QTest::newRow("directory") << folder << true;
    }
    void notAPicture() {
        QFETCH(QString, path);
        QFETCH(bool, told);
        const qint64 before = bytesRead();
        QVERIFY(before >= 0);
        PipeRescue rescue(QFile::encodeName(path));

        m_driver->handBackPicture(path);
        QVERIFY2(!rescue.finish(), "opening the file blocked the window");
        QVERIFY2(bytesRead() - before < readAllowance,
                 qPrintable(QStringLiteral("%1 bytes read").arg(bytesRead() - before)));
        QVERIFY(m_driver->window().ImgTmp.isEmpty());
        QVERIFY(!m_driver->widget(u"SendImg")->isEnabled());
        QCOMPARE(bool(m_driver->message()), told);
        if (told) {
            const QString text = m_driver->message()->text();
            QVERIFY2(text.contains(path) && text.contains(u"directory"), qPrintable(text));
            m_driver->message()->button(QMessageBox::Ok)->click();
        }
        QCOMPARE(openDescriptors(path), 0);
        verifyStillLoads();
    }

    // Saving the console where no file can be made: one message, naming the file
    // and the reason, and the console keeps all it had.
    void consoleSavedWhereNoFileCanBe() {
        m_device->write("kept\r\n");
        QTRY_COMPARE(m_driver->console().receivedLines(), QList<QByteArray>{"kept"});
        const QString path = QStringLiteral("/proc/console.txt");
        m_driver->console().setFocus();
        QTest::keyClick(&m_driver->console(), Qt::Key_S, Qt::ControlModifier);
        auto* dialog = m_driver->console().findChild<QFileDialog*>(QStringLiteral("SaveConsole"));
        QVERIFY(dialog && dialog->isVisible());
        dialog->selectFile(path);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(m_driver->message());
        const QString text = m_driver->message()->text();
        QVERIFY2(text.startsWith(path + QStringLiteral(": the console could not be saved (")),
                 qPrintable(text));
        m_driver->message()->button(QMessageBox::Ok)->click();
        QCOMPARE(m_driver->console().receivedLines(), QList<QByteArray>{"kept"});
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(tst_FaultsFiles)
#include "tst_faults_files.moc"
