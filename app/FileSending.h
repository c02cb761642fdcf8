#pragma once

#include "app/CommonDialog.h"
#include "serial/OutputStall.h"
#include "steps/SendStep.h"
#include "steps/StepRunner.h"

#include <QAction>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class PortCom;
class QWidget;

// "Send File…" in the console's menu: asks for a file of steps in the line
// format through the window's file dialog, reads it whole, and runs it on the
// window's port as glcdterm-send runs its input, the waits taking the lines
// the console gets. While it runs the entry reads "Stop Sending". A file
// that is not text, too large or not in the format is refused and sends
// nothing; a wait that times out, or a device that takes nothing, stops it
// with one message that names the file. The window enables the entry.
class FileSending final : public QObject {
    Q_OBJECT
public:
    FileSending(QWidget& window, PortCom& port);
    ~FileSending() override;

    [[nodiscard]] QAction& entry() { return m_entry; }
    [[nodiscard]] bool running() const { return m_runner != nullptr; }
    // Sends nothing more of the file, and tells nothing: for Stop Sending,
    // disconnecting and closing. A lost device stops it too.
    void stop();
    // A device line has ended, as the console's controller hands it on.
    void lineEnded(QByteArrayView line);

signals:
    void started();
    // Step `at` of `total` is under way.
    void progress(int at, int total);
    // A command line of the file went to the device, as the entry's text would have been.
    void commandSent(const QString& text);
    // It ended: done, stopped or failed.
    void finished();
    // Why the file was not sent, or stopped short, naming it.
    void failed(const QString& message);

private:
    void entry_triggered();
    void dialog_Closed();
    void start(const QString& fileName, QList<SendStep> steps);
    void runner_progressed(qsizetype left);
    void fail(const QString& what);
    void showState();

    PortCom& m_port;
    ::CommonDialog m_dialog;
    QAction m_entry;
    OutputStall m_stall;
    // A stopped runner runs nothing more: each file gets its own.
    std::unique_ptr<StepRunner> m_runner;
    QString m_fileName;
    QList<SendStep> m_steps; // the file's, for the commands the history gets
    qsizetype m_done = 0;    // steps done, as the runner last told
};
