#pragma once

#include <QStringList>
#include <QtGlobal>

// The serial library's lock files that name the program `pid` as their holder.
[[nodiscard]] QStringList lockFilesOf(qint64 pid);

// A program killed with a port open leaves the serial library's lock file
// behind. Its pty's number goes to the next test that asks for one, and a user
// without rights may not remove a file of root's: that stale lock would refuse
// such a test its port. Removes the lock files that name the program `pid`,
// and gives how many there were.
int removeLockFilesOf(qint64 pid);
