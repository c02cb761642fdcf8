#pragma once

#include "SoakRun.h"
#include "support/XDriver.h"

#include "support/AtspiSession.h"
#include "support/SimulatedDevice.h"

#include <QElapsedTimer>
#include <QProcess>

#include <chrono>

// The real executable under an X server and accessibility bus of the soak's
// own (whatever DISPLAY says) against the simulated device, driven
// from outside only, with the mouse and the keys, in rounds until the time is
// up: typed command lines, uploads through the file dialog, Disconnect and
// Connect, and the device going away and coming back flooding. Checked from
// outside: every line and pixel command the device received, its display after
// each upload, the program's descriptors and memory, and its clean end. What
// the console shows cannot be read from outside; the window soak counts that.
class ProgramSoak final {
public:
    ProgramSoak(QString program, std::chrono::seconds duration, QString workFolder);

    bool run();
    [[nodiscard]] const SoakFigures& figures() const { return m_figures; }

private:
    void typeLines(int count);
    void upload();
    void reconnects(int count);
    void floodAfterReturn();
    // Ends the device's run and checks it received every command sent in it.
    void endDeviceRun(int signal);
    void connect();
    // Clicks the control where the accessibility tree puts it; a problem when it is not there.
    void click(const QStringList& control, const QString& role);
    // Counts the flood lines of a device run that ended, to tell when the console is full.
    void noteFloodLines(qint64 lines);
    void sample();
    [[nodiscard]] bool isRunningOut() const;

    QString m_program;
    std::chrono::seconds m_duration;
    QString m_folder;
    QElapsedTimer m_clock;
    // Before the simulator and the program, which find their runtime folder,
    // display and buses in the environment it sets.
    AtspiSession m_session;
    SimulatedDevice m_sim;
    QProcess m_terminal;
    XDriver m_x;
    qint64 m_serial = 0;
    qint64 m_commandsThisRun = 0; // sent to the device's current run
    qint64 m_floodLinesSent = 0;  // by the device runs that ended cleanly, all read
    SoakFigures m_figures;
};
