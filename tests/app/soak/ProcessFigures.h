#pragma once

#include <QtGlobal>

#include <QString>
#include <QStringList>

// A process as the system counts it, named as under /proc: "self" or its pid.
[[nodiscard]] int openDescriptorCount(const QString& process);
// What each open descriptor leads to, sorted: a file's path, or its kind, such
// as "pipe", "socket" or "anon_inode:[eventfd]", so that two samples compare.
[[nodiscard]] QStringList openDescriptorTargets(const QString& process);
// Resident memory in KiB, VmRSS of its status; -1 when it cannot be read.
[[nodiscard]] qint64 residentKiB(const QString& process);
// Its threads; -1 when they cannot be read.
[[nodiscard]] int threadCount(const QString& process);
