#pragma once

#include <QString>

#include <vector>

// A process that holds a device open.
struct HoldingProcess {
    qint64 pid = 0;
    QString command; // its name as the system keeps it, "glcdterm"
};

// The processes that hold `devicePath` open, found by the device itself, not
// by the name it was opened under. Left out: the device's own side of a
// pseudo-terminal, a process that holds its master and at most one descriptor
// of the terminal side. Only the processes this user may look into are seen:
// root sees them all. It reads every process's descriptors, so it is asked
// only once a port is refused or found marked.
[[nodiscard]] std::vector<HoldingProcess> portHolders(const QString& devicePath);

// The same, asked only of the processes `pids`: to follow holders already found.
[[nodiscard]] std::vector<HoldingProcess> portHoldersAmong(const QString& devicePath,
                                                           const std::vector<qint64>& pids);

// Whether `devicePath` is the terminal side of a pseudo-terminal.
[[nodiscard]] bool isPseudoTerminal(const QString& devicePath);

// A process's name as the system keeps it; empty when it cannot be read.
[[nodiscard]] QString processCommand(qint64 pid);
