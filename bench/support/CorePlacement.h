#pragma once

#include <QString>

#include <optional>

// Pins this process, and every thread it starts from now on, to the first
// `count` of the CPUs it may run on, since where the threads run moves the
// figures; says which, as "CPUs 0-1 of 15". Nothing when it cannot.
[[nodiscard]] std::optional<QString> pinToCores(int count);
// Moves the calling thread to the CPUs the process might use before it was
// pinned and is not pinned to now, where there are any: for what stands for
// the world outside the window, the X server and its keyboard, which do not
// take their time from the window's CPUs.
void placeOutsidePinnedCores();
// The same for every thread of another process: a screen reader that the
// bench starts, which is no part of the window.
void placeOutsidePinnedCores(qint64 pid);
