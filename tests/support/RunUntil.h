#pragma once

#include <chrono>
#include <functional>

// Runs the event loop, as the program's own does, until `condition` holds
// (looked at every `period`) or the time is up; whether it held. Unlike
// QTest::qWaitFor, which sleeps between its looks, this never holds the loop
// up: what the window does meanwhile runs as fast as it would.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds period = std::chrono::milliseconds(10));
// Runs the event loop for `time`.
void runFor(std::chrono::milliseconds time);
