#pragma once

#include <QString>

#include <sys/types.h>

// Another program that holds a port open, as terminal programs do: exclusive
// (TIOCEXCL), under the advisory lock (flock), or both, until it is told to
// let go. It runs in a child process, as the user this process runs as, with
// none of this process's descriptors: a pty's master here is not its.
class PortHolder final {
public:
    enum Hold { Exclusive = 1, Locked = 2 };

    PortHolder(const QString& path, int holds);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // Whether it holds the port in every way asked for.
    [[nodiscard]] bool isHolding() const { return m_holding; }
    void letGo();
    // It ends by SIGKILL, as a killed program does: it clears nothing.
    void kill();
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

// Whether the tty at `path` is marked exclusive, as a terminal's open marks it.
// Asked through a descriptor of its own, which root alone may open then.
[[nodiscard]] bool isMarkedExclusive(const QString& path);

// Whether a program could take the advisory lock on `path` now.
[[nodiscard]] bool lockIsFree(const QString& path);

// Root opens a device whatever its mode and whoever holds it exclusively:
// checks of what a user without rights meets run as the user nobody. Gives
// why that cannot be done here; empty when this process is such a user now.
[[nodiscard]] QString becomeAUserWithoutRights();
