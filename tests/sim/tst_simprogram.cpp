/*
 * Runs the simulator as a child process and plays the terminal against it, through the link it
 * publishes, the picture it writes as a PNG, its error output and its exit status. Before each
 * test and each data row init() sets up a new runtime folder, so the link names of one run do not
 * meet those of another. A test then starts a SimulatedDevice, opens its link with a TerminalEnd
 * or a PortCom, writes commands ended by CR and polls until the replies or the picture match.
 * Polling is needed because the two processes share no event loop. Where the exit matters, the
 * test ends the child first and then looks at what is left behind.
 */
#include "image/MonoPicture.h"
#include "serial/PortCom.h"
#include "serial/VirtualPortFolder.h"
#include "sim/ExitCounts.h"

#include "support/BmpFixture.h"
#include "support/ChildProcess.h"
#include "support/FailureText.h"
#include "support/PortHolder.h"
#include "support/PrivateRuntime.h"
#include "support/PtyStranger.h"
#include "support/SimulatedDevice.h"
#include "support/TerminalEnd.h"

#include <QtTest>

#include <csignal>

namespace {

// The whole answer to the command "0". It ends in CR without LF, which the flood test relies on to
// cut it out of a stream of lines.
const QByteArray screenClear("\x1b[2J\r");

// Builds the five bytes that set one pixel: each coordinate is sent as one byte, 97 added. (10,
// 20) becomes "5ku1" and CR, while 127 becomes 224, beyond ASCII, so the bytes must not pass
// through a text conversion.
QByteArray pixel(int x, int y) { return QByteArray("5") + char(x + 97) + char(y + 97) + "1\r"; }

// The pixels of a PNG that are dark, or nothing while it cannot be read.
std::optional<QList<QPoint>> darkPixels(const QString& path) {
    // A missing or half-written PNG loads as a null image, whose size differs from 128×64. The
    // caller then gets nothing, which is unequal to an empty list, so a polling comparison tries
    // again instead of taking it for a blank display.
    const QImage image(path);
    if (image.size() != QSize(128, 64))
        return std::nullopt;
    // Collected row by row, and compared as a list: expected points must be given by rising y,
    // then rising x, or an equal picture fails the comparison.
    QList<QPoint> dark;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                dark.append(QPoint(x, y));
    return dark;
}

// Port 1 is the simulator's link.
class LinkDirectory final : public PortDirectory {
public:
    explicit LinkDirectory(QString link)
        : m_link(std::move(link)) {}
    [[nodiscard]] QString devicePath(qint16 port) const override {
        // An empty path stands for a port that does not exist here, so a test has to select port 1
        // before it opens the control.
        return port == 1 ? m_link : QString();
    }

private:
    QString m_link;
};

} // namespace

// The slots are independent of each other: each starts its own simulator, and the SimulatedDevice
// is a local that goes out of scope with the test.
class tst_SimProgram final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void playsTheDevice_data();
    void playsTheDevice();
    void survivesTheTerminalReconnecting();
    void servesTheTerminalsSerialControl();
    void freesThePortOfAKilledWindow();
    void withdrawsItsLinkOnSignals_data();
    void withdrawsItsLinkOnSignals();
    void refusesATakenName();
    void replacesTheStaleLinkOfAKilledRun();
    void showsABmpFromTheStart();
    void refusesABmpItCannotShow_data();
    void refusesABmpItCannotShow();
    void readsAtTheLineRate();
    void answersLate();
    void floodsTheTerminal();
    void floodStopsInTime();
    void helpAndVersionNameTheProgram_data();
    void helpAndVersionNameTheProgram();

private:
    // Needs the runtime that init() made. The path is spelled out here rather than asked of the
    // program's own code, so a change of the folder's layout shows up as a failure.
    [[nodiscard]] QString portPath(const QString& name) const {
        return m_runtime->path() + QStringLiteral("/glcdterm/ports/") + name;
    }
    std::unique_ptr<PrivateRuntime> m_runtime;
};

void tst_SimProgram::init() {
    // QtTest calls init() before every test function and again for each data row, so two rows can
    // use the same link name or PNG name without finding the other's files.
    m_runtime = std::make_unique<PrivateRuntime>();
    QVERIFY(m_runtime->isValid());
}

void tst_SimProgram::playsTheDevice_data() {
    QTest::addColumn<bool>("headless");
    QTest::newRow("headless") << true;
    QTest::newRow("with its window") << false;
}

void tst_SimProgram::playsTheDevice() {
    QFETCH(bool, headless);
    const QString png = m_runtime->filePath(QStringLiteral("display.png"));
    SimulatedDevice sim(QStringLiteral("testdev"), png,
                        headless ? SimulatedDevice::Display::Headless
                                 : SimulatedDevice::Display::Window);
    QVERIFY(sim.start());

    // The folder as the terminal's code works it out in this process. That it equals the
    // simulator's own report shows that both sides look in the same place.
    const QString link = virtualPortFolderPath() + QStringLiteral("/testdev");
    QCOMPARE(sim.linkPath(), link);
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.slavePath());
    // Compared once, without polling: a blank picture has to be on disk by the time start()
    // returns.
    QCOMPARE(darkPixels(png), std::optional(QList<QPoint>{}));

    TerminalEnd terminal(link);
    QVERIFY(terminal.isOpen());
    // One pixel lies off the display and is ignored.
    terminal.write("30\r" + pixel(0, 0) + pixel(10, 20) + pixel(127, 63) + pixel(128, 0) + "0\r"
                   + "hello\r");
    QTRY_COMPARE(terminal.received(), screenClear + "? hello\r");
    const QList<QPoint> drawn{QPoint(0, 0), QPoint(10, 20), QPoint(127, 63)};
    // The "0" that was answered above leaves the pixels alone, so the three drawn ones are still
    // expected. The picture is polled for because it need not be written by the time the reply
    // arrives.
    QTRY_COMPARE(darkPixels(png), std::optional(drawn));

    QVERIFY(sim.stop(SIGTERM));
    // 128 plus the signal's number, as shells report it: SIGTERM is 15, which gives 143.
    QCOMPARE(sim.exitCode(), 143);
    const std::optional<ExitCounts> counts = sim.counts();
    QVERIFY2(counts, qPrintable(sim.errorOutput()));
    // The bytes are 3 for "30\r", 4 × 5 for the pixels, 2 for "0\r" and 6 for "hello\r", 31 in
    // all. The commands are 1 + 4 + 1 + 1 = 7: the pixel off the display and the unknown "hello"
    // count as commands too, but only one of them as ignored.
    QCOMPARE(counts->bytesRead, 31);
    QCOMPARE(counts->commands, 7);
    QCOMPARE(counts->pixelsSet, 3);
    QCOMPARE(counts->ignored, 1);
    QCOMPARE(counts->linesFlooded, 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    // The PNG outlives the program and keeps the last picture, while the link is withdrawn.
    QCOMPARE(darkPixels(png), std::optional(drawn));
}

void tst_SimProgram::survivesTheTerminalReconnecting() {
    SimulatedDevice sim;
    QVERIFY(sim.start());
    QCOMPARE(sim.linkPath(), portPath(QStringLiteral("glcdterm-sim")));
    {
        TerminalEnd first(sim.linkPath());
        first.write("0\r");
        QTRY_COMPARE(first.received(), screenClear);
    }
    // Leaves the simulator time to meet the hang-up of the first terminal while no other has the
    // link open. Without the pause the second could open so soon that the gap goes unnoticed and
    // nothing is tested.
    QTest::qWait(100);
    TerminalEnd second(sim.linkPath());
    second.write("again\r");
    // The full comparison also shows that nothing meant for the first terminal, such as another
    // screen clear, reaches the second.
    QTRY_COMPARE(second.received(), QByteArray("? again\r"));
    QVERIFY(sim.isRunning());
}

void tst_SimProgram::servesTheTerminalsSerialControl() {
    SimulatedDevice sim;
    QVERIFY(sim.start());
    // The real serial control finds the simulator's link as port 1 through this directory, so
    // opening, settings, handshaking and events all run over the pseudo-terminal.
    const LinkDirectory directory(sim.linkPath());
    PortCom port(directory);
    port.setCommPort(1);
    QVERIFY(port.setSettings(QStringLiteral("115200,n,8,1")));
    port.setHandshaking(PortCom::RtsCts);
    port.setRThreshold(1);
    port.setRTSEnable(true);
    QByteArray received;
    connect(&port, &PortCom::OnComm, this, [&] {
        if (port.CommEvent() == PortCom::Receive)
            received += port.Input();
    });

    // Twice, as a user connects, disconnects and connects again.
    for (int round = 0; round < 2; ++round) {
        const auto opened = port.setPortOpen(true);
        QVERIFY2(opened.ok(), qPrintable(failureText(opened)));
        // The buffer is shared by both rounds. Emptied here, it makes the second round's
        // comparison start from nothing, as the first one's did.
        received.clear();
        port.setOutput("0\r");
        QTRY_COMPARE(received, screenClear);
        port.setOutput("x\r");
        QTRY_COMPARE(received, screenClear + "? x\r");
        port.setPortOpen(false);
    }
}

// The real window, killed while connected, clears nothing: while it runs it is
// named as the port's holder, and once it has gone the simulator frees the
// port for the next terminal without a restart.
void tst_SimProgram::freesThePortOfAKilledWindow() {
    SimulatedDevice sim;
    QVERIFY(sim.start());
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QStringLiteral(GLCDTERM_PATH),
                 {QStringLiteral("glcdterm-sim"), QStringLiteral("--connect")});
    endWithThisProcess(window);
    QVERIFY(window.waitForStarted());
    // The exclusive mark on the pty shows that the window has connected; waitForStarted() only
    // tells that its process runs. Ten seconds allow for a slow start of the whole program.
    QTRY_VERIFY_WITH_TIMEOUT(isMarkedExclusive(sim.slavePath()), 10000);
    const LinkDirectory directory(sim.linkPath());
    PortCom port(directory);
    port.setCommPort(1);
    // A second for the simulator to make the mistake of clearing the mark of a holder that is
    // still alive. The attempt to open that follows would then succeed, and the test fail.
    QTest::qWait(1000);
    const auto refused = port.setPortOpen(true);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.failure().reason,
             QStringLiteral("the port is in use by another program: glcdterm (PID %1)")
                 .arg(window.processId()));

    window.kill();
    QVERIFY(window.waitForFinished());
    // The simulator still holds its end, so the pty and its mark outlast the killed window. It is
    // the simulator that has to clear the mark, and within two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!isMarkedExclusive(sim.slavePath()), 2000);
    const auto opened = port.setPortOpen(true);
    QVERIFY2(opened.ok(), qPrintable(failureText(opened)));
    QVERIFY(sim.isRunning());
}

void tst_SimProgram::withdrawsItsLinkOnSignals_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    // Each status is 128 plus the signal's number: 2 for SIGINT, 15 for SIGTERM and 1 for SIGHUP.
    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
    QTest::newRow("SIGHUP") << SIGHUP << 129;
}

// Each ends it as a shell reports a signal, its link gone.
void tst_SimProgram::withdrawsItsLinkOnSignals() {
    QFETCH(int, signal);
    QFETCH(int, status);
    SimulatedDevice sim(QStringLiteral("sig"));
    QVERIFY(sim.start());
    QVERIFY(QFileInfo(portPath(QStringLiteral("sig"))).isSymLink());
    QVERIFY(sim.stop(signal));
    QVERIFY(sim.counts());
    QCOMPARE(sim.exitCode(), status);
    QVERIFY(sim.errorOutput().contains(u"bytes read 0"));
    // isSymLink() looks at the link itself. exists() would follow it and report false for a link
    // left dangling, so a forgotten link would pass. The hidden owner file beside it must be gone
    // as well.
    QVERIFY(!QFileInfo(portPath(QStringLiteral("sig"))).isSymLink());
    QVERIFY(!QFileInfo::exists(portPath(QStringLiteral(".sig.owner"))));
}

// Killed, it leaves its link, and the kernel gives its pty to another program:
// the next run under the name takes the link over, to its own pty.
void tst_SimProgram::replacesTheStaleLinkOfAKilledRun() {
    SimulatedDevice sim(QStringLiteral("killed"));
    QVERIFY(sim.start());
    const QString killedPty = sim.slavePath();
    QVERIFY(sim.stop(SIGKILL));
    // SIGKILL cannot be caught, so no cleanup ran and the link still names the dead run's pty.
    QCOMPARE(QFileInfo(sim.linkPath()).symLinkTarget(), killedPty);
    // The stranger must stay in scope until the end: while it holds the old number the link leads
    // to a live device, so a mere look at whether the target exists would take the link for one in
    // use. It also forces the next run onto another pty.
    const auto stranger = ptyTakingOver(killedPty, sim.linkPath());
    if (!stranger)
        QSKIP("another process holds the pty's number");
    QVERIFY2(sim.start(), qPrintable(sim.errorOutput()));
    QVERIFY(sim.slavePath() != killedPty);
    QCOMPARE(QFileInfo(sim.linkPath()).symLinkTarget(), sim.slavePath());
}

void tst_SimProgram::refusesATakenName() {
    SimulatedDevice first(QStringLiteral("twin"));
    QVERIFY(first.start());
    SimulatedDevice second(QStringLiteral("twin"));
    QVERIFY(!second.start());
    QTRY_VERIFY_WITH_TIMEOUT(!second.isRunning(), 10000);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.errorOutput().contains(u"already runs"));
    // The refused second run must leave the first one's link as it was, neither removed nor
    // pointed elsewhere.
    QCOMPARE(QFileInfo(first.linkPath()).symLinkTarget(), first.slavePath());
}

// The picture of a BMP, as the terminal's converter writes it, until an image start.
void tst_SimProgram::showsABmpFromTheStart() {
    MonoPicture picture;
    // Filled in the row order in which darkPixels() lists its points. The pattern also tells a
    // flipped picture from a right one: (1, 1) is dark, but its mirror images (1, 62), as 62 % 7
    // is 6, and (126, 1), as 126 % 7 is 0, are light.
    QList<QPoint> drawn;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if ((x * y) % 7 == 1) {
                picture.setDark(x, y, true);
                drawn.append(QPoint(x, y));
            }
    const QString bmp = m_runtime->filePath(QStringLiteral("shown.bmp"));
    const QByteArray bytes = picture.bmpFile();
    QCOMPARE(bytes.size(), bmpFileSize);
    writeFile(bmp, bytes);
    const QString png = m_runtime->filePath(QStringLiteral("display.png"));
    SimulatedDevice sim({}, png);
    QVERIFY(sim.start({QStringLiteral("--show"), bmp}));
    QCOMPARE(darkPixels(png), std::optional(drawn));

    TerminalEnd terminal(sim.linkPath());
    QVERIFY(terminal.isOpen());
    // The image start "30\r" wipes the BMP's picture, so the one pixel sent after it is all that
    // stays dark.
    terminal.write("30\r" + pixel(3, 4));
    QTRY_COMPARE(darkPixels(png), std::optional(QList<QPoint>{QPoint(3, 4)}));
}

void tst_SimProgram::refusesABmpItCannotShow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // nothing: the file does not exist
    QTest::addColumn<QString>("reason");   // as IMAGE gives it
    QTest::newRow("missing") << QStringLiteral("missing.bmp") << QByteArray()
                             << QStringLiteral("it cannot be read (No such file or directory)");
    // A whole file is 54 bytes of headers and 128 × 64 × 3 = 24576 bytes of pixels, 24630
    // together; each row is 384 bytes, a multiple of four, and needs no padding.
    QTest::newRow("one byte short")
        << QStringLiteral("short.bmp") << MonoPicture().bmpFile().chopped(1)
        << QStringLiteral("it is 24629 bytes long, not 24630");
}

void tst_SimProgram::refusesABmpItCannotShow() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_runtime->filePath(file);
    if (!bytes.isEmpty())
        writeFile(path, bytes);
    SimulatedDevice sim;
    QVERIFY(!sim.start({QStringLiteral("--show"), path}));
    QTRY_VERIFY_WITH_TIMEOUT(!sim.isRunning(), 10000);
    QCOMPARE(sim.exitCode(), 1);
    // Compared whole, so that no other output may accompany the message. The two-argument arg()
    // fills both places in one pass, and a "%2" within the path would be left as it is.
    QCOMPARE(
        sim.errorOutput(),
        QStringLiteral("glcdterm-sim: %1 is not a 128×64 24-bit BMP: %2.\n").arg(path, reason));
    QVERIFY(!QFileInfo(portPath(QStringLiteral("glcdterm-sim"))).isSymLink());
}

void tst_SimProgram::readsAtTheLineRate() {
    SimulatedDevice sim;
    QVERIFY(sim.start({QStringLiteral("--line-rate")}));
    TerminalEnd terminal(sim.linkPath());
    const QByteArray command("abcdefgh\r");
    const QByteArray reply("? abcdefgh\r");
    constexpr int commands = 200;

    // Started before the write, so the wire is credited with at least the time it had; a slow test
    // process can only make the check milder, not fail it wrongly.
    QElapsedTimer clock;
    clock.start();
    terminal.write(command.repeated(commands));
    // A reply shows that its command was read: never more read than the wire
    // carried since the first byte, plus the small burst allowed after a pause.
    qint64 mostAhead = -1;
    // Also records the largest lead at each poll, not just whether all is answered. 115200 bits a
    // second at ten bits a byte carry 11520 bytes, so the 200 × 9 = 1800 bytes need about 156 ms.
    // Were all read after 10 ms, the wire would have carried 115 and the lead would be 1685, far
    // above the limit of 128.
    const auto allAnswered = [&] {
        const qint64 read = terminal.received().count(reply) * command.size();
        const qint64 carried = clock.nsecsElapsed() * 11520 / 1'000'000'000;
        mostAhead = std::max(mostAhead, read - carried);
        return read == commands * command.size();
    };
    QVERIFY(QTest::qWaitFor(allAnswered, 10000));
    QVERIFY2(mostAhead <= 128, qPrintable(QString::number(mostAhead)));
}

void tst_SimProgram::answersLate() {
    SimulatedDevice sim;
    QVERIFY(sim.start({QStringLiteral("--reply-delay"), QStringLiteral("300")}));
    TerminalEnd terminal(sim.linkPath());
    QElapsedTimer clock;
    // Started before the command goes out, so the time measured includes the whole delay. Only the
    // lower bound is checked, as a busy machine may add to it.
    clock.start();
    terminal.write("0\r");
    QTRY_COMPARE(terminal.received(), screenClear);
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
}

void tst_SimProgram::floodsTheTerminal() {
    SimulatedDevice sim;
    QVERIFY(sim.start({QStringLiteral("--flood")}));
    TerminalEnd terminal(sim.linkPath());
    QTRY_VERIFY(terminal.received().size() > 100'000);
    terminal.write("0\r");
    QTRY_VERIFY(terminal.received().contains("\n" + screenClear));

    // The reply comes between two whole lines; without it the stream is flood lines alone.
    QByteArray stream = terminal.received();
    // Taken from one copy of the stream, since the flood goes on. Cutting the reply out rejoins
    // the lines around it; had it split a line, the "\n" expected before it above would be
    // missing.
    QCOMPARE(stream.count(screenClear), 1);
    stream.replace(screenClear, "");
    QList<QByteArray> lines = stream.split('\n');
    lines.removeLast(); // may still be on its way
    for (const QByteArray& line : std::as_const(lines)) {
        // Split at LF, a line keeps its CR: 2 to 81 bytes mean 1 to 80 printable characters and
        // the CR.
        QVERIFY2(line.size() >= 2 && line.size() <= 81 && line.endsWith('\r'), line.constData());
        for (const char c : line.chopped(1))
            QVERIFY2(c >= ' ' && c <= '~', line.constData());
    }
}

void tst_SimProgram::floodStopsInTime() {
    SimulatedDevice sim;
    QVERIFY(sim.start(
        {QStringLiteral("--flood"), QStringLiteral("--flood-seconds"), QStringLiteral("1")}));
    TerminalEnd terminal(sim.linkPath());
    // Without this wait, the silence before the first flood line could be taken for the end of the
    // flood.
    QTRY_VERIFY(!terminal.received().isEmpty());
    // Quiet means that 300 ms pass without a new byte. qWait() keeps the event loop running
    // meanwhile, so bytes that do arrive are taken in and counted.
    const auto quiet = [&] {
        const qsizetype before = terminal.received().size();
        QTest::qWait(300);
        return terminal.received().size() == before;
    };
    QVERIFY(QTest::qWaitFor(quiet, 10000));
    QVERIFY(terminal.received().endsWith("\r\n"));

    // With the flood's lines dropped, the reply can be compared exactly, and a late flood line
    // would show.
    terminal.clearReceived();
    terminal.write("0\r");
    QTRY_COMPARE(terminal.received(), screenClear);
}

void tst_SimProgram::helpAndVersionNameTheProgram_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::newRow("--help") << "--help" << QByteArray("Usage: glcdterm-sim [options]");
    QTest::newRow("--version") << "--version" << QByteArray("glcdterm-sim " GLCDTERM_VERSION);
}

// Read before there is an application, where Qt would name the program by a placeholder.
void tst_SimProgram::helpAndVersionNameTheProgram() {
    QFETCH(QString, option);
    QFETCH(QByteArray, firstLine);
    QProcess program;
    program.start(QStringLiteral(GLCDTERM_SIM_PATH), {option});
    // Both options must end the program by themselves, with status 0 and the text on standard
    // output rather than on the error channel.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput().split('\n').front(), firstLine);
}

// No GUI application is needed here: QImage reads files without one, and the windows belong to the
// child processes. The moc output is included below because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(tst_SimProgram)
#include "tst_simprogram.moc"
