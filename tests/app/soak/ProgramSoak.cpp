#include "ProgramSoak.h"

#include "ProcessFigures.h"
#include "support/RunUntil.h"

#include "support/BmpFixture.h"
#include "support/DisplayCheck.h"
#include "terminal/widgets/ConsoleView.h"

#include <csignal>

namespace {

// The controls clicked, by their accessible names and roles.
const QStringList commandEntry{QStringLiteral("Command")};
const QString commandEntryRole = QStringLiteral("text");
const QStringList imageButton{QStringLiteral("IMAGE")};
const QStringList sendImageButton{QStringLiteral("SEND IMAGE")};
const QString buttonRole = QStringLiteral("push button");

constexpr int floodSeconds = 8;
constexpr int linesPerRound = 20;
constexpr int reconnectCycles = 3;
constexpr std::chrono::milliseconds uploadWait{30'000};

} // namespace

ProgramSoak::ProgramSoak(QString program, std::chrono::seconds duration, QString workFolder)
    : m_program(std::move(program))
    , m_duration(duration)
    , m_folder(std::move(workFolder))
    , m_sim(QStringLiteral("soak"), m_folder + QStringLiteral("/display.png")) {}

bool ProgramSoak::isRunningOut() const {
    return m_clock.elapsed() / 1000 + floodSeconds + 30 > m_duration.count();
}

bool ProgramSoak::run() {
    m_clock.start();
    m_figures.linesShown = -1;
    m_figures.floodLinesShown = -1;
    if (!m_session.failure().isEmpty()) {
        m_figures.problems << m_session.failure();
        return false;
    }
    if (!m_sim.start()) {
        m_figures.problems << QStringLiteral("the simulator did not start");
        return false;
    }
    // The program on the session's X server, not offscreen as this driver is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_terminal.setProcessEnvironment(environment);
    m_terminal.start(m_program, {});
    if (!m_terminal.waitForStarted() || !m_x.findWindow(m_terminal.processId())) {
        m_figures.problems << QStringLiteral("the program's window did not appear");
        return false;
    }
    // The port list fills within a detection tick or two; the simulated port is
    // numbered after the machine's own, so it is the last port, just above
    // Reconnect Automatically, the menu's last entry. F10 drops Menu down on
    // Connect, Right goes on to Port on Detect, and Up from there wraps.
    runFor(std::chrono::milliseconds(1000));
    m_x.focusWindow();
    m_x.keys({QStringLiteral("F10"), QStringLiteral("Right"), QStringLiteral("Up"),
              QStringLiteral("Up"), QStringLiteral("Return")});
    connect();
    sample();
    while (!isRunningOut() && m_terminal.state() == QProcess::Running) {
        // A device that did not come back is plugged in again, so that one fault
        // does not fail every round after it.
        if (!m_sim.isRunning() && m_sim.start())
            connect();
        typeLines(linesPerRound);
        upload();
        reconnects(reconnectCycles);
        typeLines(linesPerRound);
        floodAfterReturn();
        typeLines(linesPerRound);
        sample();
    }
    if (m_terminal.state() != QProcess::Running)
        m_figures.problems
            << QStringLiteral("%1 s: the program ended by itself").arg(m_clock.elapsed() / 1000);
    // Exit, the second entry of the first menu.
    m_x.focusWindow();
    m_x.keys({QStringLiteral("F10"), QStringLiteral("Down"), QStringLiteral("Return")});
    if (!m_terminal.waitForFinished(10000))
        m_figures.problems << QStringLiteral("Exit did not end the program");
    else if (m_terminal.exitStatus() != QProcess::NormalExit || m_terminal.exitCode() != 0)
        m_figures.problems
            << QStringLiteral("the program ended with %1").arg(m_terminal.exitCode());
    endDeviceRun(SIGTERM);
    return m_figures.problems.isEmpty();
}

// Connect, or Disconnect in its place: the first entry of the first menu.
void ProgramSoak::connect() {
    m_x.focusWindow();
    m_x.keys({QStringLiteral("F10"), QStringLiteral("Return")});
}

void ProgramSoak::click(const QStringList& control, const QString& role) {
    if (!m_x.click(control, role))
        m_figures.problems << QStringLiteral("%1 s: no %2 on the accessibility bus to click")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(control.join(u'/'));
}

void ProgramSoak::typeLines(int count) {
    click(commandEntry, commandEntryRole);
    for (int i = 0; i < count; ++i) {
        m_x.type(QStringLiteral("soak %1.%2").arg(m_serial).arg(i));
        m_x.keys({QStringLiteral("Return")});
    }
    ++m_serial;
    m_commandsThisRun += count;
    m_figures.linesSent += count;
}

void ProgramSoak::upload() {
    const int seed = int(++m_serial % 97);
    const QImage picture = testPicture(seed);
    const QString path = m_folder + QStringLiteral("/picture-%1.bmp").arg(seed);
    writeFile(path, bmpFile(picture));
    click(imageButton, buttonRole);
    runFor(std::chrono::milliseconds(700));
    m_x.type(path);
    m_x.keys({QStringLiteral("Return")});
    // With no window manager nothing gives the window back the keyboard when
    // the dialog goes: a click in the entry does, as a user's would.
    runFor(std::chrono::milliseconds(500));
    click(commandEntry, commandEntryRole);
    click(sendImageButton, buttonRole);
    const QString png = m_folder + QStringLiteral("/display.png");
    const bool drawn = runUntil([&] { return displayShows(png, picture); }, uploadWait,
                                std::chrono::milliseconds(100));
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qRed(picture.pixel(x, y)) < 255;
    ++m_figures.uploads;
    m_figures.pixelsSent += dark;
    m_commandsThisRun += 1 + dark;
    if (!drawn) {
        const int wrong = displayDifference(png, picture);
        m_figures.pixelsWrong += std::max(wrong, 0);
        m_figures.problems << QStringLiteral(
                                  "%1 s: the display differs from picture %2 in %3 pixels")
                                  .arg(m_clock.elapsed() / 1000)
                                  .arg(seed)
                                  .arg(wrong);
    }
}

void ProgramSoak::reconnects(int count) {
    for (int i = 0; i < count; ++i) {
        connect(); // Disconnect
        connect();
        ++m_figures.reconnects;
    }
}

void ProgramSoak::endDeviceRun(int signal) {
    if (!m_sim.stop(signal)) {
        m_figures.problems << QStringLiteral("the simulator did not end");
        return;
    }
    // A crashed run prints no counts.
    if (signal == SIGTERM) {
        if (!m_sim.counts())
            m_figures.problems << QStringLiteral("the simulator printed no counts");
        else if (m_sim.counts()->commands != m_commandsThisRun)
            m_figures.problems << QStringLiteral("%1 s: %2 commands sent, the device got %3")
                                      .arg(m_clock.elapsed() / 1000)
                                      .arg(m_commandsThisRun)
                                      .arg(m_sim.counts()->commands);
        else
            m_figures.commandsCounted += m_sim.counts()->commands;
        if (m_sim.counts())
            noteFloodLines(m_sim.counts()->linesFlooded);
    }
    m_figures.commandsSent += m_commandsThisRun;
    m_commandsThisRun = 0;
}

void ProgramSoak::floodAfterReturn() {
    // The device goes, as if unplugged, then comes back under the same name,
    // flooding; the user puts the message away and connects again.
    endDeviceRun(SIGTERM);
    if (!runUntil([this] { return m_x.focusWindowTitled(QStringLiteral("glcdterm")); },
                  std::chrono::milliseconds(5000), std::chrono::milliseconds(200)))
        m_figures.problems << QStringLiteral("%1 s: no message that the device was lost")
                                  .arg(m_clock.elapsed() / 1000);
    m_x.keys({QStringLiteral("Return")});
    if (!m_sim.start({QStringLiteral("--flood"), QStringLiteral("--flood-seconds"),
                      QString::number(floodSeconds)})) {
        m_figures.problems << QStringLiteral("the simulator did not start again");
        return;
    }
    ++m_figures.deviceReturns;
    connect();
    ++m_figures.floods;
    runFor(std::chrono::seconds(floodSeconds + 2));
}

void ProgramSoak::noteFloodLines(qint64 lines) {
    // Past the console's bound on lines it has surely dropped some.
    m_floodLinesSent += lines;
    if (m_figures.secondsAtBound < 0 && m_floodLinesSent > ConsoleView::scrollbackLines)
        m_figures.secondsAtBound = m_clock.elapsed() / 1000;
}

void ProgramSoak::sample() {
    const QString pid = QString::number(m_terminal.processId());
    m_figures.samples.append({m_clock.elapsed() / 1000, openDescriptorCount(pid), threadCount(pid),
                              residentKiB(pid), -1, openDescriptorTargets(pid)});
}
