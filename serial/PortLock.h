#pragma once

#include <QString>

// How serial programs on Linux hold a port they use: exclusively (TIOCEXCL),
// which refuses any other open but root's, and under the advisory lock,
// flock(LOCK_EX) on its descriptor. The lock goes with the descriptor when the
// port closes.

// Whether another program holds the device now, exclusively or under the lock.
// Asked before the port is opened and set up, so that the line settings of a
// port in another program's use are left alone, by root too; the device is
// opened for the question only.
[[nodiscard]] bool isLockedByAnotherProgram(const QString& devicePath);

// Takes the lock on the open port's descriptor; false when another program
// holds it. A device that takes no locks at all counts as free.
[[nodiscard]] bool lockOpenPort(int fd);
