#pragma once

#include <chrono>
#include <functional>

// Runs the event loop, as the program's own does, until `done` holds or the
// time is up; true when it held. Unlike QTest::qWaitFor, which sleeps between
// its looks, this never holds the loop up: what the window does meanwhile runs
// as fast as it would.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
