/*
 * Runs one file of steps at a time, from the menu entry through the dialog to a StepRunner and
 * back out as signals. m_runner doubles as the running state: start() creates it and stop() gives
 * it up, whether the runner is idle, a step failed, the device was lost or the user chose to stop.
 * The stall watch is started and stopped with it. When a run breaks off with an error, failed
 * comes after finished.
 */
#include "app/FileSending.h"

#include "serial/PortCom.h"
#include "serial/PortFailure.h"
#include "steps/StepFile.h"

#include <QDir>
#include <QWidget>

#include <algorithm>

FileSending::FileSending(QWidget& window, PortCom& port)
    : m_port(port)
    , m_dialog(&window, QStringLiteral("StepFile"))
    , m_entry(&window)
    , m_stall(port, defaultStepTimeout) {
    m_entry.setObjectName(QStringLiteral("SendFile"));
    m_dialog.setDialogTitle(QStringLiteral("Send a file of commands"));
    m_dialog.setFilter(QStringLiteral("Text files|*.txt|All files|*"));
    connect(&m_entry, &QAction::triggered, this, &FileSending::entry_triggered);
    connect(&m_dialog, &CommonDialog::Closed, this, &FileSending::dialog_Closed);
    connect(&m_port, &PortCom::deviceLost, this, &FileSending::stop);
    connect(&m_stall, &OutputStall::stalled, this,
            [this](const PortFailure& failure) { fail(failure.message()); });
    showState();
}

FileSending::~FileSending() = default;

void FileSending::stop() {
    // With nothing running, a further call changes nothing and emits no second finished.
    if (!m_runner)
        return;
    m_stall.stop();
    m_runner->stop();
    // Stopped from within one of its signals, it goes once that returns.
    m_runner.release()->deleteLater();
    m_steps.clear();
    // m_runner is empty by now, so the entry offers a new file and whoever hears finished sees
    // running() as false.
    showState();
    emit finished();
}

void FileSending::lineEnded(QByteArrayView line) {
    if (m_runner)
        m_runner->lineEnded(line);
}

void FileSending::entry_triggered() {
    if (running())
        stop();
    else
        m_dialog.ShowOpen();
}

// The port may have closed while the dialog was open: then nothing goes.
void FileSending::dialog_Closed() {
    const QString fileName = m_dialog.FileName();
    if (fileName.isEmpty() || running() || !m_port.PortOpen())
        return;
    auto steps = StepFile::read(fileName);
    if (!steps.ok()) {
        emit failed(steps.failure());
        return;
    }
    // Keeps an empty list out of start(), which announces step 1 at once.
    if (steps.value().isEmpty()) {
        emit failed(StepFile::aboutFile(fileName, QStringLiteral("not sent: it holds no step.")));
        return;
    }
    start(fileName, std::move(steps).value());
}

void FileSending::start(const QString& fileName, QList<SendStep> steps) {
    m_fileName = fileName;
    // A copy stays here because the list itself is moved to the runner; runner_progressed() looks
    // up the commands sent in it.
    m_steps = steps;
    m_done = 0;
    // Its child, so that one stopped as the program ends still goes with it.
    m_runner = std::make_unique<StepRunner>(m_port, defaultStepTimeout, this);
    connect(m_runner.get(), &StepRunner::progressed, this, &FileSending::runner_progressed);
    connect(m_runner.get(), &StepRunner::idle, this, &FileSending::stop);
    connect(m_runner.get(), &StepRunner::failed, this, &FileSending::fail);
    // The entry, the signals and the stall watch come before append(), so that the run is
    // announced before the runner has any step to report on.
    showState();
    emit started();
    emit progress(1, int(m_steps.size()));
    m_stall.start();
    m_runner->append(std::move(steps));
}

// The commands done since the last telling have gone to the port.
void FileSending::runner_progressed(qsizetype left) {
    // With 5 steps and 2 told so far, a `left` of 2 makes done 3: the step at index 2 is told if
    // it is a command, and progress says 4 of 5. With none left, the minimum keeps it at 5 of 5.
    const qsizetype done = m_steps.size() - left;
    for (; m_done < done; ++m_done) {
        const SendStep& step = m_steps[m_done];
        if (step.kind == SendStep::Kind::Command)
            emit commandSent(QString::fromLatin1(step.bytes));
    }
    emit progress(int(std::min(done + 1, m_steps.size())), int(m_steps.size()));
}

void FileSending::fail(const QString& what) {
    // The text is made first and emitted last, so that whoever hears failed finds the run already
    // over.
    const QString message = StepFile::aboutFile(m_fileName, what);
    stop();
    emit failed(message);
}

void FileSending::showState() {
    const bool sending = running();
    m_entry.setText(sending ? QStringLiteral("Stop Sending") : QStringLiteral("Send File\u2026"));
    m_entry.setToolTip(sending
                           ? QStringLiteral("Sending %1").arg(QDir::toNativeSeparators(m_fileName))
                           : QStringLiteral("Send a file of commands, step by step"));
}
