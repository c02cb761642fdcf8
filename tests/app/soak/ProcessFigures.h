#pragma once

#include <QtGlobal>

#include <QStringList>

// This process as the system counts it.
[[nodiscard]] int openDescriptorCount();
// What each open descriptor leads to, sorted: a file's path, "pipe:[…]", "anon_inode:[eventfd]".
[[nodiscard]] QStringList openDescriptorTargets();
// Resident memory in KiB, VmRSS of /proc/self/status; -1 when it cannot be read.
[[nodiscard]] qint64 residentKiB();
