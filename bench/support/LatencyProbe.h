#pragma once

#include "DueTicker.h"

#include <QObject>

#include <chrono>
#include <vector>

// An outside source of events, due every `period` whatever the window is
// doing, as input queued for it would be; records how late the window's event
// loop answers each one, from the moment it was due.
class LatencyProbe final : public QObject {
public:
    explicit LatencyProbe(std::chrono::milliseconds period = std::chrono::milliseconds(5));

    // Starts, or goes on after a stop: the figures are over every run's events.
    void start();
    // Takes the events that fell due until now, and no more.
    void stop();

    // The lateness that this fraction (0.99 for the 99th percentile) of the events did not exceed.
    [[nodiscard]] std::chrono::duration<double, std::milli> percentile(double fraction) const;
    [[nodiscard]] std::chrono::duration<double, std::milli> worst() const;
    [[nodiscard]] qsizetype count() const { return qsizetype(m_lateness.size()); }

protected:
    bool event(QEvent* event) override;

private:
    DueTicker m_ticker;
    std::vector<double> m_lateness; // milliseconds
};
