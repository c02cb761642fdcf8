#include "LatencyProbe.h"

#include "Figure.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

const QEvent::Type dueEventType = QEvent::Type(QEvent::registerEventType());

class DueEvent final : public QEvent {
public:
    explicit DueEvent(qint64 due)
        : QEvent(dueEventType)
        , m_due(due) {}
    [[nodiscard]] qint64 due() const { return m_due; }

private:
    qint64 m_due;
};

} // namespace

LatencyProbe::LatencyProbe(std::chrono::milliseconds period)
    : m_period(period) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LatencyProbe::postDue);
}

void LatencyProbe::start() {
    m_clock.start();
    m_nextDue = m_period.count();
    m_running = true;
    m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(m_period));
}

void LatencyProbe::stop() {
    m_running = false;
    m_timer.stop();
}

// Every event that has fallen due goes into the queue, however late the loop came here.
void LatencyProbe::postDue() {
    if (!m_running)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    for (; m_nextDue <= now; m_nextDue += m_period.count())
        QCoreApplication::postEvent(this, new DueEvent(m_nextDue));
    const auto wait = std::chrono::nanoseconds(m_nextDue - now);
    m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

bool LatencyProbe::event(QEvent* event) {
    if (event->type() != dueEventType)
        return QObject::event(event);
    const qint64 late = m_clock.nsecsElapsed() - static_cast<DueEvent*>(event)->due();
    m_lateness.push_back(double(late) / 1e6);
    return true;
}

std::chrono::duration<double, std::milli> LatencyProbe::percentile(double fraction) const {
    return std::chrono::duration<double, std::milli>(::percentile(m_lateness, fraction));
}

std::chrono::duration<double, std::milli> LatencyProbe::worst() const {
    if (m_lateness.empty())
        return {};
    return std::chrono::duration<double, std::milli>(std::ranges::max(m_lateness));
}
