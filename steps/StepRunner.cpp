#include "steps/StepRunner.h"

#include "serial/PortCom.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"

#include <utility>

namespace {

// How often a full queue is looked at again.
constexpr std::chrono::milliseconds queueLookPeriod{5};

} // namespace

StepRunner::StepRunner(PortCom& port, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_timeout(timeout)
    , m_upload(port) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_steps.front().kind == SendStep::Kind::Expect)
            expectTimeout();
        else
            done();
    });
    m_queueLook.setInterval(queueLookPeriod);
    connect(&m_queueLook, &QTimer::timeout, this, [this] {
        if (m_port.OutBufferCount() >= ahead)
            return;
        m_queueLook.stop();
        done();
    });
    connect(&m_upload, &ImageUpload::progress, this, &StepRunner::pictureProgress);
    // A picture stopped short was stopped by the device's loss or by `stop`.
    connect(&m_upload, &ImageUpload::finished, this, [this](bool complete) {
        if (complete && m_state == State::Waiting)
            done();
        else
            stop();
    });
}

void StepRunner::append(QList<SendStep> steps) {
    if (m_state == State::Stopped || steps.isEmpty())
        return;
    for (SendStep& step : steps)
        m_steps.push_back(std::move(step));
    if (m_state == State::Ready)
        advance();
}

void StepRunner::stop() {
    m_state = State::Stopped;
    m_timer.stop();
    m_queueLook.stop();
    m_upload.stop();
    m_steps.clear();
    m_takenAhead = 0;
}

// The device may answer a picture before its upload counts as done, which
// waits for the line to have carried the last command: while a picture goes,
// the waits right after it take the lines already, in order.
bool StepRunner::lineEnded(QByteArrayView line) {
    m_lastLine = line.toByteArray();
    if (m_state != State::Waiting)
        return false;
    const bool picture = m_steps.front().kind == SendStep::Kind::Picture;
    const size_t waiting = picture ? 1 + m_takenAhead : 0;
    if (waiting >= m_steps.size() || m_steps[waiting].kind != SendStep::Kind::Expect)
        return false;
    if (!m_steps[waiting].pattern.match(QString::fromLatin1(line)).hasMatch())
        return false;
    if (picture) {
        ++m_takenAhead;
        return true;
    }
    m_timer.stop();
    done();
    return true;
}

void StepRunner::advance() {
    runSteps();
    if (m_state == State::Stopped)
        return;
    emit progressed(left());
    if (m_state == State::Stopped || !m_steps.empty())
        return;
    m_state = State::Ready;
    emit idle();
}

// A command line is handed over only while the queue has room; the step is
// done once it is handed over, and waits for the room otherwise.
void StepRunner::runSteps() {
    while (!m_steps.empty()) {
        const SendStep& step = m_steps.front();
        m_state = State::Waiting;
        switch (step.kind) {
        case SendStep::Kind::Command:
            if (m_port.OutBufferCount() >= ahead) {
                m_queueLook.start();
                return;
            }
            SendData(m_port, commandLine(step.bytes));
            m_port.sendNow();
            // A port that failed on the way has stopped this runner already.
            if (m_state == State::Stopped)
                return;
            m_steps.pop_front();
            continue;
        case SendStep::Kind::Picture:
            m_upload.start(step.bytes);
            return;
        case SendStep::Kind::Expect:
            m_timer.start(m_timeout);
            return;
        case SendStep::Kind::Wait:
            m_timer.start(step.pause);
            return;
        }
    }
}

void StepRunner::done() {
    if (m_state != State::Waiting)
        return;
    // A command waiting for room is sent by `advance`, not dropped.
    if (m_steps.front().kind != SendStep::Kind::Command)
        m_steps.pop_front();
    for (; m_takenAhead > 0; --m_takenAhead)
        m_steps.pop_front();
    advance();
}

void StepRunner::expectTimeout() {
    const QString message = expectTimedOut(m_steps.front(), m_timeout, m_lastLine);
    stop();
    emit failed(message);
}
