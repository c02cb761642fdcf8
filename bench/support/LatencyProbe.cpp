#include "LatencyProbe.h"

#include "Figure.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

const QEvent::Type dueEventType = QEvent::Type(QEvent::registerEventType());

class DueEvent final : public QEvent {
public:
    explicit DueEvent(DueTicker::Clock::time_point due)
        : QEvent(dueEventType)
        , m_due(due) {}
    [[nodiscard]] DueTicker::Clock::time_point due() const { return m_due; }

private:
    DueTicker::Clock::time_point m_due;
};

} // namespace

// Posting is safe from any thread; the event is taken on the window's.
LatencyProbe::LatencyProbe(std::chrono::milliseconds period)
    : m_ticker(period, [this](DueTicker::Clock::time_point due) {
        QCoreApplication::postEvent(this, new DueEvent(due));
    }) {}

void LatencyProbe::start() { m_ticker.start(); }

// Events already posted are taken now: after a stop the bench may hold the
// thread for a while, and that wait is not the window's.
void LatencyProbe::stop() {
    m_ticker.stop();
    QCoreApplication::sendPostedEvents(this, dueEventType);
}

bool LatencyProbe::event(QEvent* event) {
    if (event->type() != dueEventType)
        return QObject::event(event);
    const auto late = DueTicker::Clock::now() - static_cast<DueEvent*>(event)->due();
    m_lateness.push_back(std::chrono::duration<double, std::milli>(late).count());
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
