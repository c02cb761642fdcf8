#include "support/BmpFixture.h"
#include "support/FakeDeviceLister.h"
#include "support/FileDialogInput.h"
#include "support/OpenDescriptors.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/WindowDriver.h"

#include "terminal/widgets/ConsoleView.h"

#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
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

// A file of `size` bytes, `front` first and holes after it.
bool writeSparse(const QString& path, const QByteArray& front, qint64 size) {
    QFile sparse(path);
    return sparse.open(QIODevice::WriteOnly) && sparse.write(front) == front.size()
           && sparse.resize(size);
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

    // One message, in the window's one form: the file and the reason. OK puts it away.
    void verifyRefused(const QString& path, const QString& reason) {
        QVERIFY(m_driver->message());
        QCOMPARE(m_driver->message()->text(),
                 QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.").arg(path, reason));
        QCOMPARE(m_driver->message()->windowModality(), Qt::WindowModal);
        m_driver->message()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!m_driver->message());
    }

    // After any fault the next good picture loads and can be sent.
    void verifyStillLoads() {
        const QString good = file(QStringLiteral("good.bmp"));
        writeFile(good, bmpFile(filledImage(Qt::black)));
        m_driver->loadPicture(good);
        QCOMPARE(m_driver->preview(), filledImage(Qt::black).convertToFormat(QImage::Format_RGB32));
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());
        QCOMPARE(openDescriptors(good), 0);
    }

private slots:
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

    void changedBetweenTheDialogAndTheRead_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("reason"); // empty: loaded
        QTest::newRow("unchanged") << Change::None << QString();
        QTest::newRow("shrinks by a byte")
            << Change::Shrinks << QStringLiteral("it is 24629 bytes long, not 24630");
        QTest::newRow("grows by a byte")
            << Change::Grows << QStringLiteral("it is 24631 bytes long, not 24630");
        QTest::newRow("vanishes") << Change::Vanishes
                                  << QStringLiteral(
                                         "it cannot be read (No such file or directory)");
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

        QCOMPARE(m_driver->preview().isNull(), change != Change::None);
        QCOMPARE(m_driver->widget(u"SendImg")->isEnabled(), change == Change::None);
        if (reason.isEmpty())
            QVERIFY(!m_driver->message());
        else
            verifyRefused(path, reason);
        QCOMPARE(openDescriptors(path), 0);
        verifyStillLoads();
    }

    // Files no picture comes from, handed back as a dialog may hand back any name.
    void notAPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QByteArray header = bmpFile(filledImage(Qt::black)).first(54);
        // A BMP header in front, as a real picture of that size would have.
        const QString huge = file(QStringLiteral("huge.bmp"));
        QVERIFY(writeSparse(huge, header, twoGigabytes));
        const QString pipe = file(QStringLiteral("pipe.bmp"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Named as a picture, since the dialog adds ".bmp" to a name without it.
        const QString zero = file(QStringLiteral("zero.bmp"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        const QString folder = file(QStringLiteral("folder.bmp"));
        QVERIFY(QDir().mkdir(folder));
        QTest::newRow("2 GB sparse file")
            << huge << QStringLiteral("it is 2147483648 bytes long, not 24630");
        QTest::newRow("named pipe with no writer") << pipe << QStringLiteral("it is empty");
        QTest::newRow("endless device") << zero << QStringLiteral("it is not a picture");
        QTest::newRow("directory") << folder << QStringLiteral("it is a directory");
    }
    void notAPicture() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const qint64 before = bytesRead();
        QVERIFY(before >= 0);
        PipeRescue rescue(QFile::encodeName(path));

        m_driver->handBackPicture(path);
        QVERIFY2(!rescue.finish(), "opening the file blocked the window");
        QVERIFY2(bytesRead() - before < readAllowance,
                 qPrintable(QStringLiteral("%1 bytes read").arg(bytesRead() - before)));
        QVERIFY(m_driver->preview().isNull());
        QVERIFY(!m_driver->widget(u"SendImg")->isEnabled());
        verifyRefused(path, reason);
        QCOMPARE(openDescriptors(path), 0);
        verifyStillLoads();
    }

    // A refused file after a good picture: there is nothing to send, and the user
    // is told why. SEND IMAGE would otherwise send the image start alone, which
    // blanks the device's display.
    void refusedAfterAGoodPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const auto fixture = [&](const QString& name, const QByteArray& bytes) {
            const QString path = file(name);
            writeFile(path, bytes);
            return path;
        };
        QByteArray noise(24630, '\0');
        QRandomGenerator generator(13);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        noise[0] = 'x';
        const QString folder = file(QStringLiteral("a folder.bmp"));
        QVERIFY(QDir().mkdir(folder));

        QTest::newRow("0 bytes") << fixture(QStringLiteral("empty.bmp"), {})
                                 << QStringLiteral("it is empty");
        QTest::newRow("directory") << folder << QStringLiteral("it is a directory");
        QTest::newRow("random 24630 bytes")
            << fixture(QStringLiteral("noise.bmp"), noise) << QStringLiteral("it is not a picture");
    }
    void refusedAfterAGoodPicture() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QString good = file(QStringLiteral("good.bmp"));
        writeFile(good, bmpFile(filledImage(Qt::black)));
        m_driver->loadPicture(good);
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());

        m_driver->handBackPicture(path);
        QVERIFY(!m_driver->widget(u"SendImg")->isEnabled());
        QVERIFY(m_driver->preview().isNull());
        verifyRefused(path, reason);
        QVERIFY(m_device->received().isEmpty());
    }

    // A picture of another size, depth or kind opens the fit dialog on it, and
    // the picture loaded before stays until the fitted one is used; a broken
    // file, or one that is no picture, is refused.
    void anotherPictureOpensTheFitDialog_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fitted");
        const auto fixture = [&](const QString& name, const QByteArray& bytes) {
            const QString path = file(name);
            writeFile(path, bytes);
            return path;
        };
        const QByteArray png = encodedByQt(filledImage(Qt::black, 300, 200), "PNG");
        const QByteArray good = bmpFile(filledImage(Qt::black));
        // A header of a 5600x5600 picture, and the 94 MB it needs: under Qt's limit on
        // the memory a picture may take, so it is read, away from the window.
        const QString huge = file(QStringLiteral("huge.bmp"));
        QVERIFY(writeSparse(huge, patched(patched(good.first(54), 18, 5600, 4), 22, 5600, 4),
                            54 + 5600 * 5600 * 3));
        QTest::newRow("32-bit, as ImageMagick writes it") << fixture(
            QStringLiteral("deep.bmp"), bmpFile(filledImage(Qt::black), RowOrder::BottomUp, 32))
                                                          << true;
        QTest::newRow("100x50") << fixture(QStringLiteral("c.bmp"),
                                           bmpFile(filledImage(Qt::black, 100, 50)))
                                << true;
        QTest::newRow("PNG") << fixture(QStringLiteral("png.bmp"), png) << true;
        QTest::newRow("5600x5600, 94 MB") << huge << true;
        QTest::newRow("a byte short")
            << fixture(QStringLiteral("short.bmp"), good.first(good.size() - 1)) << false;
        QTest::newRow("no picture")
            << fixture(QStringLiteral("x.bmp"), QByteArray(24630, 'x')) << false;
    }
    void anotherPictureOpensTheFitDialog() {
        QFETCH(QString, path);
        QFETCH(bool, fitted);
        const QString good = file(QStringLiteral("good.bmp"));
        writeFile(good, bmpFile(filledImage(Qt::white)));
        m_driver->loadPicture(good);
        const QImage before = m_driver->preview();

        m_driver->handBackPicture(path);
        const auto fitDialog = [&] {
            auto* dialog =
                m_driver->window().findChild<QDialog*>(QStringLiteral("PictureFitDialog"));
            return dialog && dialog->isVisible() ? dialog : nullptr;
        };
        if (!fitted) {
            QVERIFY(m_driver->message());
            QVERIFY(m_driver->message()->text().startsWith(path));
            QVERIFY(!fitDialog());
            return;
        }
        QTRY_VERIFY(fitDialog());
        QVERIFY(!m_driver->message());
        QVERIFY(fitDialog()->windowTitle().endsWith(QFileInfo(path).fileName()));
        QCOMPARE(m_driver->preview(), before);
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());
        QTest::mouseClick(fitDialog()->findChild<QPushButton*>(QStringLiteral("Use")),
                          Qt::LeftButton);
        QTRY_VERIFY(!fitDialog());
        QVERIFY(m_driver->preview() != before);
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());
    }

    // The box that shows takes the newer failure's text.
    void aNewerRefusalTakesTheBox() {
        const QString shortBmp = file(QStringLiteral("short.bmp"));
        const QByteArray good = bmpFile(filledImage(Qt::black));
        writeFile(shortBmp, good.first(good.size() - 1));
        const QString empty = file(QStringLiteral("empty.bmp"));
        writeFile(empty, {});
        m_driver->handBackPicture(shortBmp);
        QMessageBox* first = m_driver->message();
        QVERIFY(first && first->text().startsWith(shortBmp));

        m_driver->handBackPicture(empty);
        QCOMPARE(m_driver->message(), first);
        QVERIFY(m_driver->message()->text().startsWith(empty));
    }

    void cancelChangesNothing() {
        const QString good = file(QStringLiteral("good.bmp"));
        writeFile(good, bmpFile(filledImage(Qt::black)));
        m_driver->loadPicture(good);
        auto* preview = qobject_cast<QLabel*>(m_driver->widget(u"Picture1"));
        const qint64 shown = preview->pixmap().cacheKey();

        m_driver->choosePicture(file(QStringLiteral("missing.bmp")));
        QMetaObject::invokeMethod(m_driver->window().findChild<QFileDialog*>(), "reject");
        QVERIFY(!m_driver->message());
        QCOMPARE(preview->pixmap().cacheKey(), shown);
        QVERIFY(m_driver->widget(u"SendImg")->isEnabled());
    }

    // Saving the console where no file can be made: one message, naming the file
    // and the reason, and the console keeps all it had.
    void consoleSavedWhereNoFileCanBe() {
        m_device->write("kept\r\n");
        QTRY_COMPARE(receivedLines(m_driver->console()), QList<QByteArray>{"kept"});
        const QString path = QStringLiteral("/proc/console.txt");
        m_driver->console().setFocus();
        QTest::keyClick(&m_driver->console(), Qt::Key_S, Qt::ControlModifier);
        auto* dialog = m_driver->window().findChild<QFileDialog*>(QStringLiteral("SaveConsole"));
        QVERIFY(dialog && dialog->isVisible());
        typeFileName(*dialog, path);
        pressOpen(*dialog);
        QTRY_VERIFY(m_driver->message());
        const QString text = m_driver->message()->text();
        // In the words of every other file that fails.
        QVERIFY2(text.startsWith(path + QStringLiteral(" cannot be written: ")), qPrintable(text));
        m_driver->message()->button(QMessageBox::Ok)->click();
        QCOMPARE(receivedLines(m_driver->console()), QList<QByteArray>{"kept"});
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(tst_FaultsFiles)
#include "tst_faults_files.moc"
