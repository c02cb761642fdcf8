#include "DueTicker.h"

#include "CorePlacement.h"

#include <pthread.h>

DueTicker::DueTicker(std::chrono::nanoseconds period, std::function<void(Clock::time_point)> due)
    : m_period(period)
    , m_due(std::move(due)) {}

DueTicker::~DueTicker() { stop(); }

void DueTicker::start() {
    stop();
    m_running = true;
    m_thread = std::thread([this] {
        // Named, so that a profile tells its time from the window's.
        ::pthread_setname_np(::pthread_self(), "due ticker");
        placeOutsidePinnedCores();
        run();
    });
}

void DueTicker::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// A tick that fell due while this thread could not run is given its own due
// time all the same, so that such a wait counts against the window.
void DueTicker::run() {
    Clock::time_point next = Clock::now() + m_period;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_wake.wait_until(lock, next, [this] { return !m_running; }))
            return;
        for (const auto now = Clock::now(); next <= now; next += m_period)
            m_due(next);
    }
}
