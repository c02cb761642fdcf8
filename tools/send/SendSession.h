#pragma once

#include "serial/OutputStall.h"
#include "serial/PortCom.h"
#include "steps/StepLines.h"
#include "steps/StepRunner.h"
#include "tools/send/DeviceLines.h"
#include "tools/send/SendCommand.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class DetectCom;

// One run of glcdterm-send on the event loop: opens the port as the window
// does, runs the steps (from the command line, or as standard input gives
// them, read no faster than they run), each picture paced as the window's
// upload, and ends once the line has been quiet for the wait time, when a
// wait for a device line times out, or when the device takes nothing for the
// timeout. The device's lines leave by `output` as they arrive.
class SendSession final : public QObject {
    Q_OBJECT
public:
    // Exit code of a wait for a device line that timed out.
    static constexpr int expectFailedExitCode = 3;

    // `inputFd` gives the steps when the command says so.
    SendSession(SendCommand command, DetectCom& probe, int inputFd, QObject* parent = nullptr);
    ~SendSession() override;

    void start();
    // Stops as Disconnect does: nothing more is handed to the port, and what
    // waits in its queue is dropped. Ends with 128 + the signal's number.
    void interrupt(int signal);

signals:
    void output(const QByteArray& bytes);
    // Pixel commands the device has had, of all, and the seconds the rest takes.
    void progress(int sent, int total, double secondsLeft);
    // The exit code, and what to tell the user when it is not 0.
    void finished(int exitCode, const QString& message);

private:
    enum class Stage { Idle, Steps, Quiet, Done };

    void readInput();
    void runnerIdle();
    void startQuiet();
    void onComm();
    void quietTimeout();
    void finish(int exitCode, const QString& message = {});

    SendCommand m_command;
    DetectCom& m_probe;
    int m_inputFd;
    PortCom m_port;
    StepRunner m_runner{m_port, m_command.timeout};
    DeviceLines m_lines{m_port, [this](QByteArrayView line) { return m_runner.lineEnded(line); }};
    OutputStall m_stall{m_port, m_command.timeout};
    StepLines m_inputSteps;
    std::unique_ptr<QSocketNotifier> m_input;
    QTimer m_quiet;
    Stage m_stage = Stage::Idle;
};
