#include "tools/send/SendSession.h"

#include "base/EndingSignals.h"
#include "base/ProgramCommandLine.h"
#include "image/UploadPicture.h"
#include "image/UploadProgress.h"
#include "serial/DetectCom.h"
#include "serial/Link.h"
#include "serial/PortNaming.h"
#include "terminal/Protocol.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr int portFailureExitCode = 1;
// How often a queue that has not drained yet is looked at again.
constexpr std::chrono::milliseconds drainLook{5};
// What one read of the input takes at most: its steps wait in the runner.
constexpr qsizetype inputRead = 64 * 1024;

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
    if (m_command.quiet)
        m_lines.leaveOutTaken();
    connect(&m_lines, &DeviceLines::output, this, &SendSession::output);
    connect(&m_port, &PortCom::OnComm, this, &SendSession::onComm);
    connect(&m_stall, &OutputStall::stalled, this,
            [this](const PortFailure& failure) { finish(portFailureExitCode, failure.message()); });
    // The window's words, and what was seen as the detail.
    connect(&m_port, &PortCom::deviceLost, this, [this](const PortFailure& failure) {
        QString detail = failure.reason;
        if (!detail.isEmpty())
            detail[0] = detail[0].toUpper();
        finish(portFailureExitCode, QStringLiteral("%1 %2.").arg(failure.lostText(), detail));
    });
    connect(&m_runner, &StepRunner::pictureProgress, this, [this](int sent, int total) {
        emit progress(sent, total, uploadSecondsLeft(sent, total, m_port.lineBytesPerSecond()));
    });
    connect(&m_runner, &StepRunner::idle, this, &SendSession::runnerIdle);
    connect(&m_runner, &StepRunner::failed, this,
            [this](const QString& message) { finish(expectFailedExitCode, message); });
}

SendSession::~SendSession() = default;

void SendSession::start() {
    // Interrupted before it began.
    if (m_stage != Stage::Idle)
        return;
    // Told before the port is touched; a picture that cannot be read is the
    // command line's mistake, as a missing file is.
    for (SendStep& step : m_command.steps) {
        if (step.kind != SendStep::Kind::Picture)
            continue;
        const auto text = uploadText(step.file, m_command.fit);
        if (!text.ok()) {
            finish(usageExitCode, text.failure());
            return;
        }
        step.bytes = text.value();
    }
    m_probe.scan();
    const auto port = portNamed(m_probe, m_command.port);
    if (!port) {
        finish(portFailureExitCode, namesNoPort(m_command.port) + u'.');
        return;
    }
    m_port.setCommPort(*port);
    if (const auto opened = m_port.setPortOpen(true); !opened.ok()) {
        finish(portFailureExitCode, opened.failure().message());
        return;
    }
    m_stall.start();
    m_stage = Stage::Steps;
    if (m_command.stepsFromInput) {
        m_input = std::make_unique<QSocketNotifier>(m_inputFd, QSocketNotifier::Read);
        connect(m_input.get(), &QSocketNotifier::activated, this, &SendSession::readInput);
    }
    m_runner.append(std::exchange(m_command.steps, {}));
    if (m_runner.left() == 0)
        runnerIdle();
}

void SendSession::interrupt(int signal) {
    if (m_stage == Stage::Done)
        return;
    m_runner.stop();
    m_port.setPortOpen(false);
    finish(signalExitCode(signal));
}

// One read per notification, so that a slow writer holds nothing up; the
// reading rests while the runner has steps left, so that the input goes no
// faster than its steps run.
void SendSession::readInput() {
    std::array<char, inputRead> buffer{};
    const auto n = ::read(m_inputFd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    const bool atEnd = n <= 0;
    auto steps = atEnd ? m_inputSteps.end() : m_inputSteps.take(QByteArrayView(buffer.data(), n));
    if (!steps.ok()) {
        finish(usageExitCode, steps.failure());
        return;
    }
    if (atEnd)
        m_input.reset();
    else if (!steps.value().isEmpty())
        m_input->setEnabled(false);
    m_runner.append(std::move(steps).value());
    if (m_runner.left() == 0)
        runnerIdle();
}

void SendSession::runnerIdle() {
    if (m_stage != Stage::Steps)
        return;
    if (m_input) {
        m_input->setEnabled(true);
        return;
    }
    startQuiet();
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
    m_stall.stop();
    m_input.reset();
    m_runner.stop();
    m_port.setPortOpen(false);
    emit finished(exitCode, message);
}
