/*
 * Checks what a command line leads to: an exit code with printed text, or an opened window with
 * its port, log and console tools. Most tests run in process: a Machine supplies fake devices and
 * a DetectCom, parseStart reads the words against that probe, and on success the same probe and
 * the parsed options go to a WindowDriver, whose window is then examined. The Machine is declared
 * before the driver, so its ports outlast the window using them. The tests of printing and of a
 * missing display start the built program instead, as they depend on its environment, exit status
 * and output streams.
 */
#include "app/UserSettings.h"
#include "serial/DetectCom.h"
#include "serial/SysfsDeviceLister.h"
#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"
#include "support/FailureText.h"
#include "terminal/ConsoleLog.h"
#include "terminal/StartOptions.h"
#include "terminal/widgets/ConsoleView.h"

#include "support/FakeSysfsTree.h"
#include "support/PortHolder.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include <QProcess>
#include <QtTest>

namespace {

// A machine with two USB adapters, the first with a by-id link, and a virtual
// port "dev" on a pty: numbered COM1, COM2 and COM3 at start.
class Machine final {
public:
    // A constructor has no way to report failure here, so a missing folder or a link that could
    // not be made just leaves m_link null, which isValid() then shows.
    Machine() {
        m_tree.plugUsb(QStringLiteral("ttyUSB0"), QStringLiteral("usb-FTDI_FT232R-if00-port0"));
        m_tree.plugUsb(QStringLiteral("ttyUSB1"), {});
        if (const auto folder = createVirtualPortFolder()) {
            if (auto made = PortLink::create(*folder, QStringLiteral("dev"), m_pty.slavePath());
                made.ok())
                m_link = std::move(made).value();
        }
    }

    // To be checked before linkPath() or arguments() is used: both go through m_link, which is
    // null when the virtual port could not be made.
    [[nodiscard]] bool isValid() const { return m_runtime.isValid() && m_link; }
    // Builds a new lister on every call. The folders are a copy of the tree's, with only the
    // lookup of virtual ports replaced, so USB devices come from the fake tree and "dev" from the
    // folder the constructor put its link in.
    [[nodiscard]] DetectCom probe() const {
        DeviceFolders folders = m_tree.folders();
        folders.virtualPorts = &checkVirtualPortFolder;
        return DetectCom(std::make_unique<SysfsDeviceLister>(folders));
    }
    [[nodiscard]] QString linkPath() const { return m_link->path(); }
    [[nodiscard]] QString ptyPath() const { return m_pty.slavePath(); }
    [[nodiscard]] QString filePath(const QString& name) const { return m_runtime.filePath(name); }

    // The row's words for the machine's paths, made real.
    [[nodiscard]] QStringList arguments(QStringList arguments) const {
        // Works on its own copy, so the caller's list keeps its placeholders. The replacement is
        // made inside longer words too, which lets a whole expected message such as "COM3
        // ({link}): ..." pass through here; a word without a placeholder, such as "COM2", stays as
        // it is.
        for (QString& argument : arguments) {
            argument.replace(QStringLiteral("{by-id}"),
                             m_tree.byIdPath(QStringLiteral("usb-FTDI_FT232R-if00-port0")));
            argument.replace(QStringLiteral("{ttyUSB1}"),
                             m_tree.devPath(QStringLiteral("ttyUSB1")));
            argument.replace(QStringLiteral("{link}"), linkPath());
            argument.replace(QStringLiteral("{pty}"), ptyPath());
            argument.replace(QStringLiteral("{file}"), filePath(QStringLiteral("start.log")));
            // The folder "no" is not created by these tests, so a log at this path cannot be
            // opened.
            argument.replace(QStringLiteral("{nowhere}"), filePath(QStringLiteral("no/start.log")));
        }
        // The program's name comes first, as in argv: {"dev"} becomes {"glcdterm", "dev"}. Callers
        // that want only the last word back can therefore take last().
        return QStringList{QStringLiteral("glcdterm")} + arguments;
    }

private:
    // Members are destroyed in reverse order: the link goes first, while the pty it leads to and
    // the runtime still exist. Keep this order when adding members.
    PrivateRuntime m_runtime;
    FakeSysfsTree m_tree;
    Pty m_pty;
    std::unique_ptr<PortLink> m_link;
};

// Gives the whole text when it holds no line break, and an empty string for empty text.
QString firstLine(const QString& text) { return text.section(u'\n', 0, 0); }

const QString usage = QStringLiteral("Usage: glcdterm [options] [PORT]");
// A mistake as the program tells it: one line, the usage after what is wrong.
QString toldMistake(const QString& what) { return what + u' ' + usage + u'\n'; }
// The version macro has to be a string literal, since it is joined to the text before it at
// compile time.
const QString version = QStringLiteral("glcdterm " GLCDTERM_VERSION);

// A display number that no X server of this machine has taken: no socket, no lock.
QString displayWithNoServer() {
    // Both files must be absent for a number to count as free. If /tmp/.X900-lock exists, for
    // example, the answer is ":901".
    for (int number = 900;; ++number)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// The in-process tests build their Machine inside the slot, so no row sees the ports or files of
// the one before.
class tst_StartOptions final : public QObject {
    Q_OBJECT
private slots:
    // What each command line does: the exit code and first line of what it
    // prints, or the window it opens, with the port chosen and connected.
    void commandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");    // -1: the window opens
        QTest::addColumn<QString>("printed"); // its first line, stdout for 0, stderr otherwise
        QTest::addColumn<int>("chosen");      // the checked Port entry; 0: none
        QTest::addColumn<bool>("busy");       // another program holds the virtual port
        QTest::addColumn<bool>("connected");

        // The last three columns get fixed values because commandLines() returns before it looks
        // at them when the exit code is not negative.
        const auto exits = [](const char* name, QStringList arguments, int code, QString line) {
            QTest::newRow(name) << arguments << code << line << 0 << false << false;
        };
        exits("--help", {"--help"}, 0, usage);
        exits("-h", {"-h"}, 0, usage);
        exits("--version", {"--version"}, 0, version);
        // Help wins over a PORT that exists: COM1 is there, yet no window opens.
        exits("--help with a PORT", {"COM1", "--help"}, 0, usage);
        exits("unknown option", {"--no-such-flag"}, 2, "glcdterm: unknown option --no-such-flag.");
        // The machine has three ports at start, so COM4 is the first number with nothing behind
        // it. COM0 fails as well, since numbering begins at 1.
        exits("a number with no device", {"COM4"}, 2,
              "glcdterm: COM4 names no serial port on this machine.");
        exits("COM0", {"COM0"}, 2, "glcdterm: COM0 names no serial port on this machine.");
        exits("a path with no device", {"/dev/ttyUSB9"}, 2,
              "glcdterm: /dev/ttyUSB9 names no serial port on this machine.");
        exits("a virtual port not there", {"other"}, 2,
              "glcdterm: other names no serial port on this machine.");
        exits("--connect alone", {"--connect"}, 2, "glcdterm: --connect needs a PORT.");
        // COM2 exists too; it is refused for being a second PORT, not for being unknown.
        exits("two ports", {"COM1", "COM2"}, 2, "glcdterm: unexpected argument \"COM2\".");

        // The exit code -1 sends the row down the window half of commandLines(), where the empty
        // printed text is not read.
        const auto opens = [](const char* name, QStringList arguments, int chosen, bool busy,
                              bool connected) {
            QTest::newRow(name) << arguments << -1 << QString() << chosen << busy << connected;
        };
        opens("no PORT", {}, 0, false, false);
        opens("COMn", {"COM2"}, 2, false, false);
        // Several names for one device must give the same number: the path of ttyUSB1 is COM2, the
        // by-id link of ttyUSB0 is COM1, and the name, the link and the pty of the virtual port
        // are all COM3.
        opens("a device path", {"{ttyUSB1}"}, 2, false, false);
        opens("a by-id link", {"{by-id}"}, 1, false, false);
        opens("a virtual port's name", {"dev"}, 3, false, false);
        opens("a virtual port's link", {"{link}"}, 3, false, false);
        opens("the device a virtual port leads to", {"{pty}"}, 3, false, false);
        opens("--connect", {"dev", "--connect"}, 3, false, true);
        opens("--connect first", {"--connect", "COM3"}, 3, false, true);
        // A failed connection does not undo the choice: COM3 stays checked while the window is not
        // connected.
        opens("--connect to a busy port", {"dev", "--connect"}, 3, true, false);
        opens("a busy port, not connected", {"dev"}, 3, true, false);
    }
    void commandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(int, chosen);
        QFETCH(bool, busy);
        QFETCH(bool, connected);
        const Machine machine;
        QVERIFY(machine.isValid());
        // Empty unless the row is busy. It lives to the end of the test, so the port stays held
        // while the window tries to open it and until the window is gone.
        std::optional<PortHolder> holder;
        if (busy) {
            holder.emplace(machine.ptyPath(), PortHolder::Locked);
            QVERIFY(holder->isHolding());
        }

        // One probe serves both steps, so the number parseStart settled on means the same port in
        // the window. It is moved into the driver below and must not be used after that.
        DetectCom probe = machine.probe();
        const auto outcome = parseStart(machine.arguments(arguments), probe);
        // Anything that ends the program before a window comes back as a failure, --help and
        // --version with code 0 included.
        if (exitCode >= 0) {
            QVERIFY(!outcome.ok());
            QCOMPARE(outcome.failure().exitCode, exitCode);
            // A mistake is compared whole, usage and final line break included. For code 0 only
            // the first line counts, so the rest of the help text can change without breaking
            // these rows.
            if (exitCode != 0)
                QCOMPARE(outcome.failure().text, toldMistake(printed));
            else
                QCOMPARE(firstLine(outcome.failure().text), printed);
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
        WindowDriver driver(std::move(probe), outcome.value());
        // Goes through all the COM entries, so a second checked one fails too. With chosen 0 none
        // may be checked.
        for (int port = 1; port <= Main::comEntryCount; ++port)
            QCOMPARE(driver.action(QStringLiteral("COM%1").arg(port))->isChecked(), port == chosen);
        // Detected, as before a pick, and so shown.
        if (chosen != 0) {
            for (int port = 1; port <= 3; ++port)
                QVERIFY(driver.action(QStringLiteral("COM%1").arg(port))->isVisible());
        }
        QCOMPARE(driver.connected(), connected);
        // The port is opened by its link and not by the pty behind it, even when the command line
        // said COM3.
        if (connected)
            QCOMPARE(driver.port().devicePath(), machine.linkPath());
        // Detection stops once a port is picked, as after a click.
        QCOMPARE(driver.window().findChild<QTimer*>(QStringLiteral("TimerCheckCom"))->isActive(),
                 chosen == 0);
        // Being busy is not enough for a message: without --connect the port is not opened, so the
        // row "a busy port, not connected" must show none.
        if (busy && arguments.contains(u"--connect")) {
            QTRY_VERIFY(driver.message());
            // The name is one letter short because Linux keeps only 15 characters of a process
            // name, and tst_startoptions has 16.
            QCOMPARE(driver.message()->text(),
                     QStringLiteral("COM3 (%1): the port is in use by another program: "
                                    "tst_startoption (PID %2).")
                         .arg(machine.linkPath())
                         .arg(holder->pid()));
        } else {
            QVERIFY(!driver.message());
        }
    }

    // Each thing the command line asks for that fails is told, with its
    // reason, in the one message the start shows: the log, which opens on a
    // thread of its own and fails later, does not hide the port.
    void failuresAtStartShowInOneMessage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("told"); // the message's lines; empty: no message
        // The texts keep their placeholders because the table is filled before a Machine or a
        // holder exists. The test puts in the paths and the PID once it has them.
        const QString inUse =
            QStringLiteral("COM3 ({link}): the port is in use by another program: "
                           "tst_startoption (PID {holder}).");
        const QString noLog = QStringLiteral(
            "{nowhere}: the console could not be logged (No such file or directory).");
        QTest::newRow("all well") << QStringList{"dev", "--connect", "--log", "{file}"} << false
                                  << QStringList{};
        QTest::newRow("the log") << QStringList{"dev", "--connect", "--log", "{nowhere}"} << false
                                 << QStringList{noLog};
        QTest::newRow("the port") << QStringList{"dev", "--connect", "--log", "{file}"} << true
                                  << QStringList{inUse};
        // The port's line comes first and the log's second, although --log stands before the port
        // here.
        QTest::newRow("the port and the log")
            << QStringList{"--connect", "--log", "{nowhere}", "dev"} << true
            << QStringList{inUse, noLog};
    }
    void failuresAtStartShowInOneMessage() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, busy);
        QFETCH(QStringList, told);
        const Machine machine;
        QVERIFY(machine.isValid());
        std::optional<PortHolder> holder;
        if (busy) {
            holder.emplace(machine.ptyPath(), PortHolder::Locked);
            QVERIFY(holder->isHolding());
        }
        // Turns the expected lines into real ones in place. Machine::arguments() puts the
        // program's name in front, so the text wanted is the last element.
        for (QString& line : told) {
            line = machine.arguments({line}).last();
            if (holder)
                line.replace(QStringLiteral("{holder}"), QString::number(holder->pid()));
        }
        DetectCom probe = machine.probe();
        const auto outcome = parseStart(machine.arguments(arguments), probe);
        QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
        WindowDriver driver(std::move(probe), outcome.value());
        // Reads the message afresh on each call. No message gives an empty list, which is what the
        // row "all well" expects.
        const auto shown = [&] {
            return driver.message() ? driver.message()->text().split(u'\n') : QStringList();
        };
        // Waits for the complete list, as the log's line may be added after the port's is already
        // showing.
        QTRY_COMPARE(shown(), told);
        // Long enough for the log's thread to have answered, if it had not.
        runFor(ConsoleLog::handOverTime * 4);
        // The row "all well" passes the wait above at once, so only this second look would catch a
        // message that comes late.
        QCOMPARE(shown(), told);
        // Only a busy port prevents the connection; a log that cannot be opened does not.
        QCOMPARE(driver.connected(), !busy);
        // shown() reads a single message, so a second box beside it would go unnoticed without
        // this count.
        QVERIFY(driver.window().findChildren<QMessageBox*>().size() <= 1);
    }

    // The console's tools asked for at start: on for this run, as if chosen
    // in their menus, and nothing of it remembered for the next.
    void consoleToolsForThisRun_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("times");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("logging");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("none") << QStringList{} << false << false << false << false;
        QTest::newRow("--timestamps")
            << QStringList{"--timestamps"} << true << false << false << false;
        QTest::newRow("--hex") << QStringList{"--hex"} << false << true << false << false;
        QTest::newRow("--log") << QStringList{"--log", "{log}"} << false << false << true << false;
        QTest::newRow("--reconnect")
            << QStringList{"--reconnect"} << false << false << false << true;
        QTest::newRow("all, with a port")
            << QStringList{"dev",          "--connect", "--log",      "{log}",
                           "--timestamps", "--hex",     "--reconnect"}
            << true << true << true << true;
    }
    void consoleToolsForThisRun() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, times);
        QFETCH(bool, hex);
        QFETCH(bool, logging);
        QFETCH(bool, reconnect);
        // The last check wants no stored keys at all, so leftovers from earlier use have to go
        // before the window opens.
        userSettings().clear();
        const Machine machine;
        QVERIFY(machine.isValid());
        const QString logPath = machine.filePath(QStringLiteral("start.log"));
        // {log} is known to this test only and is replaced here, before Machine::arguments()
        // handles its own placeholders. The path is kept for the comparison with the log's.
        arguments.replaceInStrings(QStringLiteral("{log}"), logPath);
        DetectCom probe = machine.probe();
        const auto outcome = parseStart(machine.arguments(arguments), probe);
        QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
        WindowDriver driver(std::move(probe), outcome.value());

        QCOMPARE(driver.console().form(), (ShownForm{times, hex}));
        QCOMPARE(driver.action(u"ReconnectAutomatically")->isChecked(), reconnect);
        const auto* log = driver.window().findChild<ConsoleLog*>(QStringLiteral("ConsoleLog"));
        QVERIFY(log);
        QCOMPARE(log->running(), logging);
        if (logging)
            QCOMPARE(log->path(), logPath);
        // Switching the tools on from the command line must not write a setting; a single key
        // stored by the parsing or by the window fails here.
        QCOMPARE(userSettings().allKeys(), QStringList());
    }

    // As the last word, --log has nothing after it to take as its file. It counts as a mistake
    // like the others: code 2, with the usage on the same line.
    void missingLogFileIsAMistake() {
        const Machine machine;
        DetectCom probe = machine.probe();
        const auto outcome = parseStart(machine.arguments({"--log"}), probe);
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.failure().exitCode, 2);
        QCOMPARE(outcome.failure().text,
                 toldMistake(QStringLiteral("glcdterm: --log needs FILE.")));
    }

    // The real program: what only prints needs no display and loads no
    // platform plugin, which would abort for want of an X server here.
    void printsWithoutADisplay_data() {
        // A row fills either out or err: help and version go to stdout with code 0, mistakes to
        // stderr with code 2.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("unknown option") << QStringList{"--no-such-flag"} << 2 << QString()
                                        << "glcdterm: unknown option --no-such-flag.";
        // No Machine stands behind this row: the program looks at the computer the test runs on,
        // so the row relies on COM15 not existing there.
        QTest::newRow("a port with no device")
            << QStringList{"COM15"} << 2 << QString()
            << "glcdterm: COM15 names no serial port on this machine.";
    }
    void printsWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const PrivateRuntime runtime;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Forcing xcb with both display variables gone makes loading the platform plugin fatal, so
        // a program that sets up its GUI before printing cannot pass.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(GLCDTERM_PATH), arguments);
        // False if the program could not be started or is still running after ten seconds.
        QVERIFY(program.waitForFinished(10000));
        // An abort shows as CrashExit. This comes before the exit code, which means something only
        // after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(firstLine(QString::fromLocal8Bit(program.readAllStandardOutput())), out);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // When the program succeeds, stderr must be empty, with no warnings either.
        QCOMPARE(errors, exitCode != 0 ? toldMistake(err) : QString());
    }

    // The window with no display to open: one line and 1, before the toolkit
    // would abort with its advice to reinstall. The platform is left to the
    // toolkit, as a user's environment leaves it.
    void refusesWithoutADisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("reason");
        // The empty string stands for an unset variable: the test then leaves DISPLAY out instead
        // of setting it to nothing.
        QTest::newRow("DISPLAY unset") << QString() << QStringLiteral("DISPLAY is not set");
        // Looked up once, so that the variable and the expected reason name the same display, for
        // example ":900" in both.
        const QString noServer = displayWithNoServer();
        QTest::newRow("a DISPLAY with no server")
            << noServer << QStringLiteral("no connection to the X server at %1").arg(noServer);
    }
    void refusesWithoutADisplay() {
        QFETCH(QString, display);
        QFETCH(QString, reason);
        const PrivateRuntime runtime;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The session type and the platform setting go as well. An inherited
        // QT_QPA_PLATFORM=offscreen, for one, would let the window open with no display at all.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(GLCDTERM_PATH), {});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Code 1 keeps this apart from a mistake on the command line, which exits with 2 and shows
        // the usage.
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        // Compared whole, so an extra line from the toolkit fails the test.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
                 QStringLiteral("glcdterm: cannot open the display: %1\n").arg(reason));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(tst_StartOptions)
#include "tst_startoptions.moc"
