#include "image/MonoPicture.h"
#include "image/PictureFit.h"
#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"
#include "sim/PtyEndpoint.h"
#include "sim/Simulator.h"

#include "support/BmpFixture.h"
#include "support/FailureText.h"
#include "support/PortHolder.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/PtyPort.h"
#include "support/PtyStranger.h"
#include "terminal/LineGatherer.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// Closing drops the port's queue, but a pty's own buffer keeps what it holds,
// as a USB adapter's does: the upload keeps that to a few dozen commands, and
// to a few more while the device in this process reads late on a busy machine.
// An upload that went on would draw thousands.
constexpr qint64 drawnAfterClose = 100;

// What the program may hold however long its input: 64 MB, and under the
// sanitizers their shadow and quarantine besides (some 80 MB in all there).
// An input read without bound grows by some 20 MB a second.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 residentBoundKb = 128 * 1024;
#else
constexpr qint64 residentBoundKb = 64 * 1024;
#endif

// The exit code stays -1 when the program did not end in time, and is also -1 after a crash, so
// neither can pass for a code the tests expect.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A picture with dark pixels all over, some grey, so that threshold and
// dithering matter, and a transparent corner.
QImage greyPicture() {
    QImage image(200, 120, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, x < 30 && y < 20 ? 0 : 255));
    return image;
}

// A line of the process's /proc status, such as VmRSS, in kB; nothing once it has gone.
std::optional<qint64> statusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong();
    return std::nullopt;
}

// About one pixel in eleven is dark, some 745 of 8192: few enough for a quick upload, and the
// slant shows swapped or shifted coordinates. In row 0 the dark ones are x = 0, 11, 22 and so on.
MonoPicture sparsePattern() {
    MonoPicture picture;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            picture.setDark(x, y, (x * 3 + y * 5) % 11 == 0);
    return picture;
}

} // namespace

// glcdterm-send run as a script runs it, against a simulated device in this
// process, announced in the virtual port folder as "dev", so that what the
// device has read is known at every moment.
class tst_SendProgram final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    std::unique_ptr<PtyEndpoint> m_pty;
    std::unique_ptr<Simulator> m_device;
    std::unique_ptr<PortLink> m_link;
    std::unique_ptr<Pty> m_silent;
    QProcess m_program;

    [[nodiscard]] QString path(const char* name) const {
        return m_runtime->filePath(QLatin1StringView(name));
    }
    // Needs a device, so it can be called only after startDevice and not once a test has reset
    // m_device. The counts grow while the device reads, so tests that wait on them call this anew
    // each time.
    [[nodiscard]] const SimStatistics& read() const { return m_device->device().statistics(); }

    void startDevice(bool lineRate, std::chrono::milliseconds replyDelay = {}) {
        auto pty = PtyEndpoint::create();
        QVERIFY2(pty.ok(), qPrintable(failureText(pty)));
        m_pty = std::move(pty).value();
        SimOptions options;
        options.lineRate = lineRate;
        options.replyDelay = replyDelay;
        m_device = std::make_unique<Simulator>(*m_pty, options);
        const auto folder = createVirtualPortFolder();
        QVERIFY(folder);
        auto link = PortLink::create(*folder, QStringLiteral("dev"), m_pty->slavePath());
        QVERIFY2(link.ok(), qPrintable(failureText(link)));
        m_link = std::move(link).value();
    }

    // A device played by the test itself; one that does not read takes nothing.
    void startPtyDevice(bool reads) {
        m_silent = std::make_unique<Pty>();
        if (!reads)
            m_silent->stopReading();
        const auto folder = createVirtualPortFolder();
        QVERIFY(folder);
        auto link = PortLink::create(*folder, QStringLiteral("dev"), m_silent->slavePath());
        QVERIFY2(link.ok(), qPrintable(failureText(link)));
        m_link = std::move(link).value();
    }

    void start(const QStringList& arguments, const QByteArray& input = {}) {
        // The path is a string literal supplied by the build. Arguments go to the program as they
        // are, with no shell to split or expand them.
        m_program.start(QStringLiteral(GLCDTERM_SEND_PATH), arguments);
        QVERIFY(m_program.waitForStarted());
        m_program.write(input);
        // Gives the program the end of its input once the bytes are written. Without it, a run
        // that takes its commands from the input would wait for more until finish gives up.
        m_program.closeWriteChannel();
    }

    // Until it ends, the device meanwhile reading in this process.
    Run finish() {
        // qWaitFor handles events while it waits, which lets the simulator read. A blocking
        // waitForFinished would stop the device, and the program could wait on a full line.
        if (!QTest::qWaitFor([&] { return m_program.state() == QProcess::NotRunning; }, 30000))
            return {};
        // exitCode() means nothing after a crash or a deadly signal, so -1 is given instead.
        return {m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1,
                m_program.readAllStandardOutput(), m_program.readAllStandardError()};
    }

    Run run(const QStringList& arguments, const QByteArray& input = {}) {
        start(arguments, input);
        return finish();
    }

    // Compares both ways, so a pixel lit by mistake fails just as a missing one does.
    [[nodiscard]] bool displays(const MonoPicture& picture) const {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (m_device->device().isLit(x, y) != picture.isDark(x, y))
                    return false;
        return true;
    }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
    }
    void cleanup() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        m_link.reset();
        m_silent.reset();
        m_device.reset();
        m_pty.reset();
        m_runtime.reset();
    }

    // Replies come back as lines ended by LF, whichever way the commands came.
    void commandsAndTheirReplies_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("out");
        // The command 0 is the clear request: the device answers it with the screen-clear line and
        // not with a question mark and the command.
        QTest::newRow("from the arguments")
            << QStringList{"dev", "--command", "hello", "--command", "0"} << QByteArray()
            << QByteArray("hello\r0\r") << QByteArray("? hello\n\x1b[2J\n");
        // CR LF, LF and CR each end one command, and last is sent although the input stops without
        // a line end. Each goes out with a single CR.
        QTest::newRow("from the input, each line end")
            << QStringList{"dev"} << QByteArray("a\r\nb\nc\rlast") << QByteArray("a\rb\rc\rlast\r")
            << QByteArray("? a\n? b\n? c\n? last\n");
        QTest::newRow("empty lines send nothing")
            << QStringList{"dev"} << QByteArray("\n\nx\r\n\r\n") << QByteArray("x\r")
            << QByteArray("? x\n");
        QTest::newRow("bytes unchanged")
            << QStringList{"dev"} << QByteArray("\xe9\x01\xff\n") << QByteArray("\xe9\x01\xff\r")
            << QByteArray("? \xe9\x01\xff\n");
        QTest::newRow("a character above Latin-1, as the window sends it")
            << QStringList{"dev", "--command", "a\u20acb"} << QByteArray() << QByteArray("a?b\r")
            << QByteArray("? a?b\n");
    }
    void commandsAndTheirReplies() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, out);
        // Started before the program, which looks up dev as soon as it runs.
        startDevice(false);
        // Time enough for a device in a loaded test's process to answer.
        const Run result = run(arguments + QStringList{"--wait", "1000"}, input);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, out);
        // Only the number of bytes is compared here, 8 for hello and 0 with their CRs. Their
        // content is seen in the replies, which repeat the commands.
        QCOMPARE(read().bytesRead, sent.size());
    }

    // Scripts of steps, from the arguments or in the line format on stdin,
    // against the simulator, which answers "? LINE" to a line it does not
    // know, here 200 ms late; with no quiet time after the last step, a reply
    // shows only when a wait waited for it. A row that announces has the
    // device say "drawn" once it has drawn the whole picture, as a device that
    // confirms would. What stdout and stderr get, and the exit code.
    void scripts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("announces");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("atLeastMs");
        QTest::newRow("a matching expect")
            << QStringList{"dev", "--command", "hello", "--expect", "^\\? hel+o$"} << QByteArray()
            << false << 0 << QByteArray("? hello\n") << QString() << 200;
        QTest::newRow("a wait that times out")
            << QStringList{"dev",       "--command", "hello",     "--expect", "^ok$",
                           "--command", "never",     "--timeout", "600"}
            << QByteArray() << false << 3 << QByteArray("? hello\n")
            << "glcdterm-send: step 2: no device line matched \"^ok$\" within 600 ms; the last "
               "line seen was \"? hello\".\n"
            << 600;
        QTest::newRow("a wait that sees no line")
            << QStringList{"dev",       "--picture", "{folder}/pattern.bmp", "--expect", "x",
                           "--timeout", "300"}
            << QByteArray() << false << 3 << QByteArray()
            << "glcdterm-send: step 2: no device line matched \"x\" within 300 ms; no line was "
               "seen.\n"
            << 300;
        QTest::newRow("an expect after a picture")
            << QStringList{"dev",      "--picture", "{folder}/pattern.bmp",
                           "--expect", "^drawn$",   "--command",
                           "after",    "--expect",  "after$"}
            << QByteArray() << true << 0 << QByteArray("drawn\n? after\n") << QString() << 200;
        QTest::newRow("two expects after one step")
            << QStringList{"dev",      "--command", "a",        "--command", "b",
                           "--expect", "^\\? a$",   "--expect", "^\\? b$"}
            << QByteArray() << false << 0 << QByteArray("? a\n? b\n") << QString() << 200;
        QTest::newRow("--quiet leaves out what a wait took")
            << QStringList{"dev", "--command", "a",       "--command",
                           "b",   "--expect",  "^\\? b$", "--quiet"}
            << QByteArray() << false << 0 << QByteArray("? a\n") << QString() << 200;
        QTest::newRow("the line format: ## and #expect")
            << QStringList{"dev"} << QByteArray("##hash\n#expect ^\\? #hash$\nnext\n#expect next\n")
            << false << 0 << QByteArray("? #hash\n? next\n") << QString() << 400;
        QTest::newRow("the line format: #wait")
            << QStringList{"dev"} << QByteArray("a\n#wait 1500\nb\n#expect b\n") << false << 0
            << QByteArray("? a\n? b\n") << QString() << 1700;
        QTest::newRow("the line format: a wait that times out, named by its line")
            << QStringList{"dev", "--timeout", "600"}
            << QByteArray("x\n\n#expect ^never$\nnot sent\n") << false << 3 << QByteArray("? x\n")
            << "glcdterm-send: line 3: no device line matched \"^never$\" within 600 ms; the last "
               "line seen was \"? x\".\n"
            << 600;
        QTest::newRow("the line format: a mistake ends it")
            << QStringList{"dev"} << QByteArray("#expect (\nnot sent\n") << false << 2
            << QByteArray()
            << "glcdterm-send: line 1: #expect \"(\" is not a pattern: missing closing "
               "parenthesis at offset 1\n"
            << 0;
    }
    void scripts() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(bool, announces);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        QFETCH(int, atLeastMs);
        startDevice(false, std::chrono::milliseconds(200));
        writeFile(path("pattern.bmp"), sparsePattern().bmpFile());
        arguments << "--wait"
                  << "0";
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("{folder}"), m_runtime->path());
        QTimer announcer;
        connect(&announcer, &QTimer::timeout, this, [&] {
            if (read().pixelsSet < sparsePattern().darkCount())
                return;
            announcer.stop();
            m_pty->write("drawn\r\n");
        });
        if (announces)
            announcer.start(5);
        QElapsedTimer clock;
        clock.start();
        const Run result = run(arguments, input);
        QCOMPARE(QString::fromLocal8Bit(result.err), err);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out, out);
        QVERIFY(clock.elapsed() >= atLeastMs);
    }

    // A line the device sends in pieces, with pauses longer than the quiet
    // time between them, is still one line, as the console shows it, and is
    // matched whole: with --quiet, nothing of it shows.
    void aLineInPiecesIsMatchedWhole_data() {
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("shown") << false << QByteArray("\r\n") << QByteArray("ready 42\n? go\n");
        QTest::newRow("--quiet") << true << QByteArray("\r\n") << QByteArray("? go\n");
        // Taken at its CR, and left out once its end goes on.
        QTest::newRow("--quiet, a lone CR") << true << QByteArray("\r") << QByteArray("? go\n");
    }
    void aLineInPiecesIsMatchedWhole() {
        QFETCH(bool, quiet);
        QFETCH(QByteArray, end);
        QFETCH(QByteArray, out);
        startPtyDevice(true);
        QStringList arguments{"dev",       "--command", "go",        "--expect", "^ready 42$",
                              "--command", "next",      "--timeout", "3000"};
        if (quiet)
            arguments << "--quiet";
        start(arguments);
        QTRY_COMPARE(m_silent->received(), QByteArray("go\r"));
        for (const QByteArray& piece :
             {QByteArray("rea"), QByteArray("dy "), QByteArray("4"), "2" + end}) {
            m_silent->write(piece);
            QTest::qWait(3 * int(LineGatherer::quietTime.count()));
        }
        QTRY_COMPARE(m_silent->received(), QByteArray("go\rnext\r"));
        m_silent->write("? go\r\n");
        const Run result = finish();
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, out);
    }

    // The device draws the picture as the converter makes it: a BMP as IMAGE
    // takes it, anything else fitted with the options given.
    void picturesAsTheDeviceDrawsThem_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("BMP") << "pattern.bmp" << QStringList() << false;
        // --invert must change nothing: the expected picture is still the plain pattern.
        QTest::newRow("BMP, fit options passed over")
            << "pattern.bmp" << QStringList{"--invert"} << false;
        QTest::newRow("PNG") << "grey.png" << QStringList() << true;
        QTest::newRow("PNG, dithered, filled, inverted")
            << "grey.png" << QStringList{"--fill", "--dither", "atkinson", "--invert"} << true;
    }
    void picturesAsTheDeviceDrawsThem() {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(bool, fitted);
        startDevice(false);
        writeFile(path("pattern.bmp"), sparsePattern().bmpFile());
        QVERIFY(greyPicture().save(path("grey.png")));
        FitOptions fit;
        // --fill stands for the whole set of options of its row, and the three values below must
        // match that row. A row with other options needs its own case here.
        if (options.contains(u"--fill")) {
            fit.placement = Placement::Fill;
            fit.dithering = Dithering::Atkinson;
            fit.invert = true;
        }
        // The expected picture comes from the same fitPicture that is tested elsewhere or not at
        // all here: what this test proves is that the options and the pixels reach the device.
        const MonoPicture expected = fitted ? fitPicture(greyPicture(), fit) : sparsePattern();
        // Guards the test itself: an almost blank picture would match a display on which hardly
        // anything was drawn.
        QVERIFY(expected.darkCount() > 500);

        const Run result =
            run(QStringList{"dev", "--picture", m_runtime->filePath(file)} + options);
        QCOMPARE(result.err, QByteArray());
        // The picture is complete for the program at this point, though perhaps not yet for the
        // device.
        QCOMPARE(result.exitCode, 0);
        // The device in this process may read late, but no command is left out.
        QTRY_COMPARE(read().pixelsSet, expected.darkCount());
        // The count alone would accept the right number of pixels in the wrong places.
        QVERIFY(displays(expected));
    }

    // Ctrl+C stops the upload as Disconnect does: the device draws at most
    // what the line already held.
    void interruptStopsTheUpload() {
        // An all-black picture has the most pixels to send, 128 * 64 = 8192, and with lineRate the
        // upload is meant to be still under way when the signal comes.
        startDevice(true);
        writeFile(path("black.bmp"), bmpFile(filledImage(Qt::black)));
        start({"dev", "--picture", path("black.bmp")});
        // The signal must come in the middle of the upload. Sent earlier, it could reach the
        // program before it handles SIGINT or has opened the port.
        QTRY_VERIFY_WITH_TIMEOUT(read().pixelsSet >= 300, 10000);
        ::kill(pid_t(m_program.processId()), SIGINT);
        const Run result = finish();
        // 130 is 128 + 2, the shell's way to report SIGINT. The program has to exit with it by
        // itself, since death by the signal would make finish return -1.
        QCOMPARE(result.exitCode, 130);
        QCOMPARE(result.err, QByteArray());
        // Taken right after the exit, as the base for what the device still draws from the pty's
        // buffer.
        const qint64 drawnAtExit = read().pixelsSet;

        // Turns the event loop for half a second, so that the device can draw what is left.
        // Without this pause the difference below would be 0 whatever was still queued.
        QTest::qWait(500);
        QVERIFY2(read().pixelsSet - drawnAtExit <= drawnAfterClose,
                 qPrintable(QStringLiteral("%1 pixels drawn after the exit")
                                .arg(read().pixelsSet - drawnAtExit)));
        // An upload that had run to its end before the signal would prove nothing, so the picture
        // must be unfinished.
        QVERIFY(read().pixelsSet < 128 * 64);
    }

    // A device that goes away mid-upload ends the program with 1 and says so.
    void aLostDeviceEndsIt() {
        startDevice(true);
        writeFile(path("black.bmp"), bmpFile(filledImage(Qt::black)));
        start({"dev", "--picture", path("black.bmp")});
        // Makes sure that the port is open and pixels are flowing, so that the loss hits an upload
        // and not the opening of the port.
        QTRY_VERIFY_WITH_TIMEOUT(read().pixelsSet >= 100, 10000);
        const QString link = m_link->path();
        // The simulator goes before the pty it was built on. m_link is kept, so the name still
        // exists while the device behind it is gone.
        m_device.reset();
        m_pty.reset();
        const Run result = finish();
        QCOMPARE(result.exitCode, 1);
        // The message is checked in pieces, because the COM number and the words for what was seen
        // are not fixed here.
        QVERIFY2(result.err.startsWith(QStringLiteral("glcdterm-send: COM").toLocal8Bit()),
                 result.err.constData());
        // The window's words, then what was seen, in words too.
        QVERIFY2(result.err.contains(
                     QStringLiteral(" (%1) was disconnected. The device ").arg(link).toLocal8Bit()),
                 result.err.constData());
        // One sentence line and nothing more: the usage text belongs to mistakes in the arguments,
        // not to a lost device.
        QVERIFY(result.err.endsWith(".\n") && result.err.count('\n') == 1);
    }

    // A device that takes nothing ends the program once the timeout has passed
    // without a byte going out, saying how much went before: however much was
    // still to send, and whatever it was.
    void aDeviceThatTakesNothingEndsIt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("200 KB of commands")
            << QStringList{"dev"} << QByteArray("a command line of some length\n").repeated(6800);
        QTest::newRow("a picture")
            << QStringList{"dev", "--picture", "{folder}/black.bmp"} << QByteArray();
    }
    void aDeviceThatTakesNothingEndsIt() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        startPtyDevice(false);
        writeFile(path("black.bmp"), bmpFile(filledImage(Qt::black)));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("{folder}"), m_runtime->path());
        constexpr int timeoutMs = 1000;
        QElapsedTimer clock;
        clock.start();
        const Run result =
            run(arguments + QStringList{"--timeout", QString::number(timeoutMs)}, input);
        const qint64 took = clock.elapsed();
        QCOMPARE(result.exitCode, 1);
        const QRegularExpression message(
            QStringLiteral("^glcdterm-send: COM\\d+ \\(%1\\): (\\d+) bytes went out, and the "
                           "device has taken nothing since, for %2 ms\\.\n$")
                .arg(QRegularExpression::escape(m_link->path()))
                .arg(timeoutMs));
        const auto match = message.match(QString::fromLocal8Bit(result.err));
        QVERIFY2(match.hasMatch(), result.err.constData());
        // What the pty holds went out; the rest never did.
        QVERIFY(match.captured(1).toLongLong() > 0);
        QVERIFY(match.captured(1).toLongLong() < 200000);
        // The timeout, a look's lateness and the program's start, not more.
        QVERIFY2(took >= timeoutMs && took < timeoutMs + 3000,
                 qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
    }

    // An endless input to a device at the line rate: the input is read only as
    // fast as its lines go out, so the program's memory stays small.
    void anEndlessInputTakesBoundedMemory() {
        startDevice(true);
        m_program.start(QStringLiteral(GLCDTERM_SEND_PATH), {"dev"});
        QVERIFY(m_program.waitForStarted());
        const QByteArray block = QByteArray("a line the device does not know\n").repeated(32768);
        const qint64 pid = m_program.processId();
        qint64 highest = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 6000 && m_program.state() == QProcess::Running) {
            if (m_program.bytesToWrite() < block.size())
                m_program.write(block);
            QTest::qWait(50);
            highest = std::max(highest, statusKb(pid, "VmRSS").value_or(0));
        }
        QCOMPARE(m_program.state(), QProcess::Running);
        highest = std::max(highest, statusKb(pid, "VmHWM").value_or(0));
        // The device got lines all along: the input was read, not just left.
        QVERIFY2(read().bytesRead > 30000, qPrintable(QString::number(read().bytesRead)));
        QVERIFY2(highest < residentBoundKb,
                 qPrintable(QStringLiteral("%1 kB at most").arg(highest)));
        qInfo("highest resident set: %lld kB; the device read %lld bytes", highest,
              qint64(read().bytesRead));
    }

    // The same lock as the window's: held by another program or by a window.
    void aHeldPortIsRefused_data() {
        QTest::addColumn<bool>("byAWindow");
        QTest::newRow("another program") << false;
        QTest::newRow("the window") << true;
    }
    void aHeldPortIsRefused() {
        QFETCH(bool, byAWindow);
        startDevice(false);
        std::optional<PortHolder> holder;
        const FixedDirectory directory(m_link->path());
        PortCom window(directory);
        if (byAWindow) {
            applyLinkSettings(window);
            QVERIFY(window.setPortOpen(true).ok());
        } else {
            holder.emplace(m_pty->slavePath(), PortHolder::Locked);
            QVERIFY(holder->isHolding());
        }

        // Named: the holder in a process of its own, or the window in this one.
        const QString holderName =
            QStringLiteral("the port is in use by another program: tst_sendprogram (PID %1)")
                .arg(byAWindow ? QCoreApplication::applicationPid() : holder->pid());
        const Run list = run({"--list"});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(QStringLiteral("%1: simulated device (%2)\n")
                                       .arg(m_link->path(), holderName)
                                       .toLocal8Bit()),
                 list.out.constData());

        const Run result = run({"dev", "--command", "x"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.endsWith(
                     QStringLiteral(" (%1): %2.\n").arg(m_link->path(), holderName).toLocal8Bit()),
                 result.err.constData());
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(read().bytesRead, 0);
    }

    // A program killed while connected clears nothing. While it runs its
    // mark stays and names it; once it has gone the device frees the port,
    // and the next program connects without the device restarting.
    void aKilledProgramsPortIsFreedByTheDevice() {
        startDevice(false);
        const QString device = m_pty->slavePath();
        // Lines from standard input, which stays open: it stays connected.
        QProcess connected;
        connected.start(QStringLiteral(GLCDTERM_SEND_PATH), {QStringLiteral("dev")});
        QVERIFY(connected.waitForStarted());
        connected.write("first\n");
        QTRY_COMPARE(read().commands, 1);
        const qint64 pid = connected.processId();
        QTest::qWait(1000);
        QVERIFY(isMarkedExclusive(device));
        const Run second = run({"dev", "--command", "second"});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.endsWith(QStringLiteral(" (%1): the port is in use by another "
                                                    "program: glcdterm-send (PID %2).\n")
                                         .arg(m_link->path())
                                         .arg(pid)
                                         .toLocal8Bit()),
                 second.err.constData());

        connected.kill();
        QVERIFY(connected.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!isMarkedExclusive(device), 2000);
        const Run after = run({"dev", "--command", "after"});
        QCOMPARE(after.err, QByteArray());
        QCOMPARE(after.exitCode, 0);
        QTRY_COMPARE(read().commands, 2);
    }

    // As the Port menu lists it: numbered, its path and what it is.
    void listNamesTheSimulator() {
        startDevice(false);
        const Run result = run({"--list"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        const QList<QByteArray> lines = result.out.split('\n');
        // The entry begins with the path, so the search below needs a blank in front of it, and
        // what stands before that blank is the number.
        const QByteArray entry = m_link->path().toLocal8Bit() + ": simulated device";
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& line) {
            return line.endsWith(" " + entry);
        });
        // Has to be checked before found is used, as end() must not be dereferenced.
        QVERIFY2(found != lines.end(), result.out.constData());
        // The number it gives is one the program takes.
        const QByteArray number = found->left(found->indexOf(' '));
        QVERIFY(number.startsWith("COM"));
        // A second process gets only the number, so this also shows that two runs number the port
        // alike.
        const Run sent =
            run({QString::fromLatin1(number), "--command", "by number", "--wait", "1000"});
        QCOMPARE(sent.exitCode, 0);
        QCOMPARE(sent.out, QByteArray("? by number\n"));
    }

    // A link left by a killed program, its pty given to another program: not
    // listed, and refused by its name and by its path, the stranger getting nothing.
    void aStaleLinkIsNeitherListedNorSentTo() {
        const auto folder = createVirtualPortFolder();
        QVERIFY(folder);
        const QString link = *folder + QStringLiteral("/gone");
        const auto stranger = strangerBehindNewLink(link);
        if (!stranger)
            QSKIP("another process holds the pty's number");
        const Run listed = run({"--list"});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(!listed.out.contains(QFile::encodeName(link)), listed.out.constData());
        for (const QString& name : {QStringLiteral("gone"), link}) {
            const Run sent = run({name, "--command", "x"});
            QCOMPARE(sent.exitCode, 1);
            QCOMPARE(QString::fromLocal8Bit(sent.err),
                     QStringLiteral("glcdterm-send: %1 names no serial port on this machine.\n")
                         .arg(name));
        }
        QCOMPARE(stranger->receivedNow(), QByteArray());
    }

    // A folder open to others is not listed from, and --list says why.
    void listSaysWhyTheFolderIsPassedOver() {
        // Creates the folder and the link first. The link is still there after the permissions
        // change, so its absence from the list comes from the permissions alone.
        startDevice(false);
        // Owner rights stay complete and others gain write and enter, which is enough for someone
        // else to place a link in the folder.
        QVERIFY(QFile::setPermissions(m_runtime->filePath(QStringLiteral("glcdterm")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::WriteOther | QFile::ExeOther));
        const Run result = run({"--list"});
        // Passing over the folder is a notice on the error output and not a failure, so the code
        // stays 0.
        QCOMPARE(result.exitCode, 0);
        QVERIFY(!result.out.contains("simulated device"));
        QVERIFY2(result.err.startsWith("glcdterm-send: The ports folder "), result.err.constData());
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // its first line; {folder} the test's own
        QTest::newRow("no port")
            << QStringList{"--command", "x"} << 2
            << "glcdterm-send: needs PORT, or --list. Usage: glcdterm-send [options] PORT";
        QTest::newRow("a port that names nothing")
            << QStringList{"nothing-here", "--command", "x"} << 1
            << "glcdterm-send: nothing-here names no serial port on this machine.";
        QTest::newRow("a picture that cannot be read")
            << QStringList{"dev", "--picture", "{folder}/missing.png"} << 2
            << "glcdterm-send: {folder}/missing.png cannot be read: No such file or directory.";
        QTest::newRow("an empty picture")
            << QStringList{"dev", "--picture", "{folder}/empty.png"} << 2
            << "glcdterm-send: {folder}/empty.png cannot be read: the file is empty.";
        QTest::newRow("fit options without a picture")
            << QStringList{"dev", "--invert", "--command", "x"} << 2
            << "glcdterm-send: the fit options need --picture. Usage: glcdterm-send [options] PORT";
        QTest::newRow("a line break in a command")
            << QStringList{"dev", "--command", "a\nb"} << 2
            << "glcdterm-send: --command takes one line, without a line break, not \"a\\nb\". "
               "Usage: glcdterm-send [options] PORT";
        QTest::newRow("a bad wait") << QStringList{"dev", "--wait", "-1", "--command", "x"} << 2
                                    << "glcdterm-send: --wait takes a number of milliseconds "
                                       "from 0 on, not \"-1\". Usage: glcdterm-send [options] PORT";
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        startDevice(false);
        writeFile(path("empty.png"), {});
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("{folder}"), m_runtime->path());
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(QString::fromLocal8Bit(result.err).section(u'\n', 0, 0),
                 err.replace(QStringLiteral("{folder}"), m_runtime->path()));
        QCOMPARE(read().bytesRead, 0);
    }

    void helpAndVersion() {
        const Run help = run({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: glcdterm-send [options] PORT\n"));
        for (const char* option :
             {"--list", "--command <LINE>", "--picture <FILE>", "--expect <REGEX>", "--wait <MS>",
              "--timeout <MS>", "--quiet", "--fill", "--dither <NAME>", "--invert", "--version"})
            QVERIFY2(help.out.contains(option), option);
        // Every exit status, in words, in order.
        const QByteArray statuses = help.out.simplified();
        qsizetype at = statuses.indexOf("Exit status: ");
        QVERIFY(at >= 0);
        for (const char* status : {" 0 when", " 1 when", " 2 for", " 3 when a wait",
                                   " 128 + the signal's number", " 141 when"}) {
            at = statuses.indexOf(status, at);
            QVERIFY2(at >= 0, status);
        }
        const Run version = run({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("glcdterm-send " GLCDTERM_VERSION "\n"));
    }
};

QTEST_GUILESS_MAIN(tst_SendProgram)
#include "tst_sendprogram.moc"
