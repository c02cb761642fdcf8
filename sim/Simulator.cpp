/*
 * Joins the pty, the device and the delayed replies by signals. Received bytes go through the
 * device, and its replies reach the pty by way of ReplyDelay. Flooding feeds itself: each batch is
 * written when the pty reports its outbox empty.
 */
#include "sim/Simulator.h"

#include "sim/FloodLines.h"
#include "sim/PtyEndpoint.h"

namespace {

// Enough to keep the pty full between two writes, small enough for a reply to
// follow soon behind.
constexpr qsizetype floodBatch = 4096;

} // namespace

Simulator::Simulator(PtyEndpoint& pty, const SimOptions& options, QObject* parent)
    : QObject(parent)
    , m_pty(pty)
    , m_replies(options.replyDelay) {
    m_pty.setLineRate(options.lineRate);
    connect(&m_pty, &PtyEndpoint::received, this, &Simulator::onReceived);
    connect(&m_replies, &ReplyDelay::due, &m_pty, &PtyEndpoint::write);
    if (options.flood) {
        m_floodUntil = options.floodDuration ? QDeadlineTimer(*options.floodDuration)
                                             : QDeadlineTimer(QDeadlineTimer::Forever);
        connect(&m_pty, &PtyEndpoint::outputDrained, this, &Simulator::floodMore);
        // The first batch starts the cycle, since outputDrained() comes only after something was
        // written.
        floodMore();
    }
}

void Simulator::show(QByteArrayView bitmapText) {
    m_device.show(bitmapText);
    emit displayChanged();
}

void Simulator::onReceived(const QByteArray& bytes) {
    SimDevice::Reaction reaction = m_device.receive(bytes);
    for (QByteArray& reply : reaction.replies)
        m_replies.post(std::move(reply));
    // One signal covers all the commands in these bytes, however many pixels they set.
    if (reaction.displayChanged)
        emit displayChanged();
}

void Simulator::floodMore() {
    // Replies also drain the outbox, so this slot is still called after the flood has ended.
    if (!m_floodUntil)
        return;
    if (m_floodUntil->hasExpired()) {
        m_floodUntil.reset();
        return;
    }
    const QByteArray lines = floodLines(*QRandomGenerator::global(), floodBatch);
    m_linesFlooded += lines.count('\n');
    m_pty.write(lines);
}
