#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// The lock file the serial library keeps while a port is open, LCK..NAME in the
// first lock folder it may use, with the pid of its program on the first line.
// A program killed with the port open leaves it behind. The library removes
// such a file when it may, but in the shared, sticky lock folder only its
// owner and root may: anyone else is refused the port.
struct PortLockFile {
    QString path;
    qint64 pid = 0;
    uid_t owner = 0;

    // Where the serial library keeps the file for `devicePath`; empty where it may keep none.
    [[nodiscard]] static QString pathFor(const QString& devicePath);
    // The file for `devicePath`, when there is one that names a program.
    [[nodiscard]] static std::optional<PortLockFile> of(const QString& devicePath);

    [[nodiscard]] bool programHasEnded() const;
    // Removes a file whose program has ended, where this user may; whether it did.
    bool removeIfProgramEnded() const;
};
