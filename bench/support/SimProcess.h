#pragma once

#include "sim/ExitCounts.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <sys/types.h>

// A runtime folder of this run's own, closed to others, made this process's
// XDG_RUNTIME_DIR: the simulators started now announce their ports there, and
// the window finds them there.
class PrivateRuntime final {
public:
    PrivateRuntime();
    [[nodiscard]] bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};

// The glcdterm-sim program, headless, under a port name of the caller's.
class SimProcess final {
public:
    SimProcess(const QString& name, const QStringList& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // True once it has announced its port.
    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] pid_t pid() const { return pid_t(m_process.processId()); }
    // Ends it as a user would, with SIGTERM; its counts, or nothing when it did
    // not end cleanly.
    [[nodiscard]] std::optional<ExitCounts> stop();

private:
    QProcess m_process;
    bool m_started = false;
};
