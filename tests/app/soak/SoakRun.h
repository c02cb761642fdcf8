#pragma once

#include "support/SimulatedDevice.h"
#include "support/WindowDriver.h"

#include <QElapsedTimer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// What a soak counted, and the process's figures as it went.
struct SoakFigures {
    struct Sample {
        qint64 seconds = 0;
        int descriptors = 0;
        int threads = 0;
        qint64 residentKiB = 0;
        int consoleLines = 0;
        QStringList descriptorTargets;
    };

    qint64 linesSent = 0;
    qint64 linesShown = 0;      // replies shown in the console; -1 when it cannot be read
    qint64 commandsSent = 0;    // every command line and pixel command, for the device's count
    qint64 commandsCounted = 0; // what the device counted of them
    qint64 floods = 0;
    qint64 floodLinesShown = 0; // -1 when the console cannot be read
    qint64 uploads = 0;
    qint64 pixelsSent = 0;
    qint64 pixelsWrong = 0;
    qint64 reconnects = 0;
    qint64 deviceReturns = 0;
    qint64 secondsAtBound = -1; // when the console first dropped its oldest line
    QList<Sample> samples;
    QStringList problems; // every check that failed, in words
};

// The window with the real port detection against the simulated device, worked
// by its controls as a user works it, in rounds until the time is up: bursts of
// command lines, uploads, connect and disconnect cycles, and the device going
// away and coming back flooding. Every reply, every flood line and every pixel
// is checked against what the window shows and what the device drew.
class SoakRun final {
public:
    SoakRun(std::chrono::seconds duration, QString workFolder);

    // False when a check failed; the figures tell which.
    bool run();
    [[nodiscard]] const SoakFigures& figures() const { return m_figures; }

private:
    void lineBurst(int count);
    void upload();
    void reconnects(int count);
    void floodAfterReturn();
    void sample();
    // The console is full once its first line has gone, by either of its bounds.
    void noteWhenFull();
    // Nothing more shown for a while.
    [[nodiscard]] bool isQuiet();

    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                 const QString& what);
    void connect();
    // Sends a line only this round uses; its reply marks where the round starts.
    QString sendMark();
    void sendLines(int count, QStringList& expected);
    [[nodiscard]] bool isRunningOut() const;

    std::chrono::seconds m_duration;
    QString m_folder;
    QElapsedTimer m_clock;
    SimulatedDevice m_sim;
    std::unique_ptr<WindowDriver> m_driver;
    int m_port = 0;
    qint64 m_serial = 0;
    qint64 m_firstLine = -1; // the number of the first line held, once the first sample took it
    SoakFigures m_figures;
};
