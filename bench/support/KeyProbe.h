#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

class QWidget;

// A user typing into the command entry while the window is busy: every
// `period` a key falls due, and it and Enter go into the window's queue as
// the keyboard's would. Each line typed so sends one CR; the times they fell
// due, matched in order with the times their CRs reached the device, give
// the time from key to wire.
class KeyProbe final : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit KeyProbe(QWidget& entry,
                      std::chrono::milliseconds period = std::chrono::milliseconds(20));

    void start();
    void stop();
    // The times the typed lines fell due, all of them so far.
    [[nodiscard]] const std::vector<Clock::time_point>& typed() const { return m_typed; }

private:
    void typeDue();

    QWidget& m_entry;
    std::chrono::milliseconds m_period;
    Clock::time_point m_nextDue;
    QTimer m_timer;
    std::vector<Clock::time_point> m_typed;
};
