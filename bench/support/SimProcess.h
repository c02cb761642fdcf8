#pragma once

#include "sim/ExitCounts.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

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
