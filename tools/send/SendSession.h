#pragma once

#include "image/ImageUpload.h"
#include "serial/OutputStall.h"
#include "serial/PortCom.h"
#include "tools/send/DeviceLines.h"
#include "tools/send/InputLines.h"
#include "tools/send/SendCommand.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

class DetectCom;

// One run of glcdterm-send on the event loop: opens the port as the window
// does, sends the command lines (from the command line or as standard input
// gives them, read no faster than they go out), then the picture, paced as
// the window's upload, and ends once the line has been quiet for the wait
// time, or when the device takes nothing for the timeout. The device's lines
// leave by `output` as they arrive.
class SendSession final : public QObject {
    Q_OBJECT
public:
    // `inputFd` gives the command lines when the command says so.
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
    enum class Stage { Idle, Input, Picture, Quiet, Done };

    void readInput();
    void lookAtQueue();
    void afterCommands();
    void startQuiet();
    void onComm();
    void quietTimeout();
    void finish(int exitCode, const QString& message = {});

    SendCommand m_command;
    DetectCom& m_probe;
    int m_inputFd;
    PortCom m_port;
    DeviceLines m_lines{m_port};
    ImageUpload m_upload{m_port};
    InputLines m_inputLines;
    OutputStall m_stall{m_port, m_command.timeout};
    std::unique_ptr<QSocketNotifier> m_input;
    QTimer m_queueLook; // while the input waits for the queue to drain
    QByteArray m_bitmapText;
    QTimer m_quiet;
    Stage m_stage = Stage::Idle;
};
