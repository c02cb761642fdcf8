#pragma once

#include "DueTicker.h"

#include <QObject>

#include <chrono>
#include <mutex>
#include <vector>

class QWidget;

// A user typing into the command entry while the window is busy: every
// `period` a key falls due, and it and Enter go into the window's queue as
// the keyboard's would. Each line typed so sends one CR; the times they fell
// due, matched in order with the times their CRs reached the device, give
// the time from key to wire.
class KeyProbe final : public QObject {
public:
    using Clock = DueTicker::Clock;

    explicit KeyProbe(QWidget& entry,
                      std::chrono::milliseconds period = std::chrono::milliseconds(20));

    void start();
    void stop();
    // The times the typed lines fell due, all of them so far.
    [[nodiscard]] std::vector<Clock::time_point> typed() const;

private:
    void type(Clock::time_point due);

    QWidget& m_entry;
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_typed;
    DueTicker m_ticker;
};
