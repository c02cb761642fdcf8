#pragma once

#include <chrono>
#include <functional>

// Runs the event loop as the program's own runs, with no pause between events,
// until `condition` holds (checked every `period`) or the time is up; whether it held.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds period = std::chrono::milliseconds(20));
// Runs the event loop for `time`.
void runFor(std::chrono::milliseconds time);
