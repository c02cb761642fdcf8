#include "tools/send/SendSession.h"

#include "image/UploadPicture.h"
#include "serial/DetectCom.h"
#include "serial/Link.h"
#include "serial/PortNaming.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"
#include "tools/ProgramCommandLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr int portFailureExitCode = 1;
constexpr int signalExitCodeBase = 128;
const qint64 pixelCommandSize = pixelCommand(0, 0).size();
// How often a queue that has not drained yet is looked at again.
constexpr std::chrono::milliseconds drainLook{5};
// How far the input is read ahead of the line: a third of a second of it, so
// that the line stays busy and an endless input takes no memory.
constexpr qint64 inputAhead = 4096;

} // namespace

SendSession::SendSession(SendCommand command, DetectCom& probe, int inputFd, QObject* parent)
    : QObject(parent)
    , m_command(std::move(command))
    , m_probe(probe)
    , m_inputFd(inputFd)
    , m_port(probe) {
    applyLinkSettings(m_port);
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer);
    connect(&m_quiet, &QTimer::timeout, this, &SendSession::quietTimeout);
    m_queueLook.setInterval(drainLook);
    connect(&m_queueLook, &QTimer::timeout, this, &SendSession::lookAtQueue);
    connect(&m_stall, &OutputStall::stalled, this,
            [this](const PortFailure& failure) { finish(portFailureExitCode, failure.message()); });
    connect(&m_lines, &DeviceLines::output, this, &SendSession::output);
    connect(&m_port, &PortCom::OnComm, this, &SendSession::onComm);
    // The window's words, and what was seen as the detail.
    connect(&m_port, &PortCom::deviceLost, this, [this](const PortFailure& failure) {
        QString detail = failure.reason;
        if (!detail.isEmpty())
            detail[0] = detail[0].toUpper();
        finish(portFailureExitCode, QStringLiteral("%1 %2.").arg(failure.lostText(), detail));
    });
    connect(&m_upload, &ImageUpload::progress, this, [this](int sent, int total) {
        emit progress(sent, total,
                      double(total - sent) * double(pixelCommandSize)
                          / m_port.lineBytesPerSecond());
    });
    // A stopped upload ends the session by what stopped it: the device lost, or a signal.
    connect(&m_upload, &ImageUpload::finished, this, [this](bool complete) {
        if (complete && m_stage == Stage::Picture)
            startQuiet();
    });
}

SendSession::~SendSession() = default;

void SendSession::start() {
    // Interrupted before it began.
    if (m_stage != Stage::Idle)
        return;
    if (!m_command.picture.isEmpty()) {
        const auto text = uploadText(m_command.picture, m_command.fit);
        // Told before the port is touched; a picture that cannot be read is
        // the command line's mistake, as a missing file is.
        if (text.failure) {
            finish(usageExitCode, *text.failure);
            return;
        }
        m_bitmapText = text.value;
    }
    m_probe.scan();
    const auto port = portNamed(m_probe, m_command.port);
    if (!port) {
        finish(portFailureExitCode, namesNoPort(m_command.port) + u'.');
        return;
    }
    m_port.setCommPort(*port);
    if (const auto failure = m_port.setPortOpen(true)) {
        finish(portFailureExitCode, failure->message());
        return;
    }
    m_stall.start();
    for (const QByteArray& line : std::as_const(m_command.commands))
        SendData(m_port, commandLine(line));
    if (!m_command.commandsFromInput) {
        afterCommands();
        return;
    }
    m_stage = Stage::Input;
    m_input = std::make_unique<QSocketNotifier>(m_inputFd, QSocketNotifier::Read);
    connect(m_input.get(), &QSocketNotifier::activated, this, &SendSession::readInput);
}

void SendSession::interrupt(int signal) {
    if (m_stage == Stage::Done)
        return;
    m_upload.stop();
    m_port.setPortOpen(false);
    finish(signalExitCodeBase + signal);
}

// One read per notification, so that a slow writer holds nothing up, and no
// more than the queue has room for: a full queue stops the reading until it drains.
void SendSession::readInput() {
    const qint64 room = inputAhead - m_port.OutBufferCount();
    if (room <= 0) {
        m_input->setEnabled(false);
        m_queueLook.start();
        return;
    }
    std::array<char, inputAhead> buffer{};
    const auto n = ::read(m_inputFd, buffer.data(), size_t(room));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    const bool atEnd = n <= 0;
    QList<QByteArray> lines =
        atEnd ? m_inputLines.end() : m_inputLines.take(QByteArrayView(buffer.data(), n));
    for (const QByteArray& line : std::as_const(lines))
        SendData(m_port, commandLine(line));
    if (atEnd) {
        m_input.reset();
        afterCommands();
    }
}

void SendSession::lookAtQueue() {
    if (m_port.OutBufferCount() >= inputAhead)
        return;
    m_queueLook.stop();
    if (m_input)
        m_input->setEnabled(true);
}

void SendSession::afterCommands() {
    if (m_bitmapText.isEmpty()) {
        startQuiet();
        return;
    }
    m_stage = Stage::Picture;
    m_upload.start(m_bitmapText);
}

void SendSession::startQuiet() {
    m_stage = Stage::Quiet;
    m_quiet.start(m_command.wait);
}

// Whatever comes or goes starts the quiet time again.
void SendSession::onComm() {
    if (m_stage == Stage::Quiet)
        m_quiet.start(m_command.wait);
}

// The queue drains before the line counts as quiet, and a piece the device
// has not ended yet gets its moment to become a line.
void SendSession::quietTimeout() {
    if (m_port.OutBufferCount() > 0) {
        m_quiet.start(std::max(m_command.wait, drainLook));
        return;
    }
    if (m_lines.holding()) {
        m_quiet.start(LineGatherer::quietTime);
        return;
    }
    finish(0);
}

void SendSession::finish(int exitCode, const QString& message) {
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_quiet.stop();
    m_queueLook.stop();
    m_stall.stop();
    m_input.reset();
    m_upload.stop();
    m_port.setPortOpen(false);
    emit finished(exitCode, message);
}
