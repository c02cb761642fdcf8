#pragma once

#include <QString>

// The advisory lock that serial programs on Linux take on a port they use:
// flock(LOCK_EX) on its descriptor. Root passes TIOCEXCL, so for root the lock
// is what tells that another program has the port. The lock goes with the
// descriptor when the port closes.

// Whether another program holds the lock on the device now. Asked before the
// port is opened and set up, so that the line settings of a port in another
// program's use are left alone; the device is opened for the question only.
[[nodiscard]] bool isLockedByAnotherProgram(const QString& devicePath);

// Takes the lock on the open port's descriptor; false when another program
// holds it. A device that takes no locks at all counts as free.
[[nodiscard]] bool lockOpenPort(int fd);
