#include "terminal/TimedLineGatherer.h"

#include <utility>

TimedLineGatherer::TimedLineGatherer(LineGatherer::Sink sink, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink)) {
    // A coarse timer may fire early; a precise one is never early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TimedLineGatherer::timer_Timeout);
}

void TimedLineGatherer::gather(QByteArrayView read) {
    if (m_gatherer.holding())
        m_gatherer.restartQuiet();
    m_gatherer.gather(read, m_sink);
    armTimer();
}

void TimedLineGatherer::endOfStream() {
    m_timer.stop();
    m_gatherer.endOfStream(m_sink);
}

// Under a stream a part is held after nearly every read. The timer is not
// started again for each: it runs on, and when it finds the line not yet quiet
// it waits for the rest of the quiet time.
void TimedLineGatherer::armTimer() {
    if (!m_gatherer.holding())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start(*m_gatherer.untilQuiet());
}

void TimedLineGatherer::timer_Timeout() {
    if (m_heldBack())
        return;
    m_gatherer.takeQuiet(m_sink);
    armTimer();
}
