/*
 * A repeating timer works out how many bytes have gone out and restarts the clock when that count
 * changes or nothing waits; a clock that reaches the limit ends the watch.
 */
#include "serial/OutputStall.h"

#include "serial/PortCom.h"
#include "serial/PortFailure.h"

namespace {

// Often enough that the end comes soon after the limit; the look is one ioctl.
constexpr std::chrono::milliseconds lookPeriod{50};

} // namespace

OutputStall::OutputStall(PortCom& port, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_limit(limit) {
    m_look.setInterval(lookPeriod);
    connect(&m_look, &QTimer::timeout, this, &OutputStall::look);
}

void OutputStall::start() {
    // Matches no ordinary count, so the first look restarts the clock.
    m_gone = -1;
    m_since.start();
    m_look.start();
}

void OutputStall::stop() { m_look.stop(); }

void OutputStall::look() {
    const qint64 queued = m_port.OutBufferCount();
    // 500 given with 200 queued means 300 gone.
    const qint64 gone = m_port.bytesGiven() - queued;
    if (queued == 0 || gone != m_gone)
        m_since.start();
    m_gone = gone;
    if (queued == 0 || m_since.elapsed() < m_limit.count())
        return;
    // Before the signal, so that a handler can call start() again without this undoing it.
    stop();
    emit stalled(PortFailure{m_port.portName(), m_port.devicePath(),
                             QStringLiteral("%1 bytes went out, and the device has taken nothing "
                                            "since, for %2 ms")
                                 .arg(gone)
                                 .arg(m_limit.count())});
}
