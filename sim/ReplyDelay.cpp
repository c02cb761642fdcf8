/*
 * Queues replies with their deadlines and emits each once its own has passed, using one timer set
 * for the front of the queue.
 */
#include "sim/ReplyDelay.h"

ReplyDelay::ReplyDelay(std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent)
    , m_delay(delay) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyDelay::releaseDue);
}

void ReplyDelay::post(QByteArray reply) {
    if (m_delay.count() == 0) {
        emit due(reply);
        return;
    }
    m_pending.push_back({QDeadlineTimer(m_delay, Qt::PreciseTimer), std::move(reply)});
    // A running timer already serves the front, which is due first because all delays are equal.
    if (!m_timer.isActive())
        schedule();
}

void ReplyDelay::releaseDue() {
    while (!m_pending.empty() && m_pending.front().deadline.hasExpired()) {
        const QByteArray reply = std::move(m_pending.front().reply);
        m_pending.pop_front();
        emit due(reply);
    }
    schedule();
}

void ReplyDelay::schedule() {
    // Rounded up, 2.3 ms becomes 3 ms, so the timer does not fire before the deadline.
    if (!m_pending.empty())
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(
            m_pending.front().deadline.remainingTimeAsDuration()));
}
