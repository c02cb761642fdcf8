#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// The lock file the serial library keeps while a port is open, LCK..NAME in the
// first lock folder it may use, with the pid of its program first: its own on
// a line, then its name and machine; older programs' padded, or followed by
// more on the line. A program killed with the port open leaves it behind. The
// library removes such a file of its own form when it may, but in the shared,
// sticky lock folder only its owner and root may: anyone else is refused the port.
struct PortLockFile {
    QString path;
    qint64 pid = 0;
    uid_t owner = 0;
    bool onThisMachine = true;

    // Where the serial library keeps the file for `devicePath`; empty where it may keep none.
    [[nodiscard]] static QString pathFor(const QString& devicePath);
    // The file for `devicePath`, when there is one that names a program.
    [[nodiscard]] static std::optional<PortLockFile> of(const QString& devicePath);

    // A program of another machine that shares the folder is not known to have ended.
    [[nodiscard]] bool programHasEnded() const;
    // Removes the file of `devicePath` when its program has ended, where this
    // user may, as the library does with a file of its own form; whether it did.
    static bool removeIfProgramEnded(const QString& devicePath);
};
