#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Something outside the window that happens on time: a thread of its own,
// off the CPUs the bench is pinned to where there are others, calls `due` at
// every multiple of `period` after start(), with the time it fell due,
// whatever the window's thread is doing, as a keyboard or the X server
// delivers input. A timer of the window's own loop could not stand in
// for it: the loop runs its timers to the millisecond, late by up to one
// before it is even busy.
class DueTicker final {
public:
    using Clock = std::chrono::steady_clock;

    DueTicker(std::chrono::nanoseconds period, std::function<void(Clock::time_point)> due);
    ~DueTicker();
    DueTicker(const DueTicker&) = delete;
    DueTicker& operator=(const DueTicker&) = delete;

    void start();
    // Once it returns, `due` is not called again until the next start().
    void stop();

private:
    void run();

    const std::chrono::nanoseconds m_period;
    const std::function<void(Clock::time_point)> m_due;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    std::thread m_thread;
};
