#pragma once

#include "sim/ExitCounts.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// glcdterm-sim run as a script runs it, headless, under one port name in the
// runtime folder that XDG_RUNTIME_DIR names. It can be stopped and started
// again under the same name, as a device that is unplugged and comes back.
class SimulatedDevice final {
public:
    SimulatedDevice(QString name, QString pngPath = {});
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // Starts it with the extra options and waits for its announcement.
    [[nodiscard]] bool start(const QStringList& options = {});
    // Sends it `signal` and returns at once.
    void signal(int signal);
    // Ends it by `signal` and waits; SIGKILL leaves its port link dangling, as a crash does.
    [[nodiscard]] bool stop(int signal);
    [[nodiscard]] bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The port link, the path the terminal opens: the same on every start.
    [[nodiscard]] QString linkPath() const { return m_linkPath; }
    [[nodiscard]] QString slavePath() const { return m_slavePath; }
    // The counts of the run that ended last; nothing when it did not print them.
    [[nodiscard]] std::optional<ExitCounts> counts() const { return m_counts; }

private:
    QString m_name;
    QString m_pngPath;
    QProcess m_process;
    QString m_linkPath;
    QString m_slavePath;
    std::optional<ExitCounts> m_counts;
};
