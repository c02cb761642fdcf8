#pragma once

#include "sim/ExitCounts.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// glcdterm-sim run as a script runs it, announcing its port in the runtime
// folder that XDG_RUNTIME_DIR names. It can be stopped and started again under
// the same name, as a device that is unplugged and comes back, and it ends
// with this process, however that ends.
class SimulatedDevice final {
public:
    enum class Display { Headless, Window };

    // Under `name`, or the simulator's own default name when it is empty; it
    // draws its display into `pngPath` when one is given.
    explicit SimulatedDevice(QString name = {}, QString pngPath = {},
                             Display display = Display::Headless);
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // Starts it with the extra options and waits for its announcement; false
    // when it ended or said nothing in time.
    [[nodiscard]] bool start(const QStringList& options = {});
    // Sends it `signal` and returns at once.
    void signal(int signal);
    // Ends it by `signal` and waits; SIGKILL leaves its port link dangling, as a crash does.
    [[nodiscard]] bool stop(int signal);
    [[nodiscard]] bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    [[nodiscard]] pid_t pid() const { return pid_t(m_process.processId()); }

    // The port link, the path the terminal opens: the same on every start.
    [[nodiscard]] QString linkPath() const { return m_linkPath; }
    [[nodiscard]] QString slavePath() const { return m_slavePath; }
    // The counts of the run that ended last; nothing when it did not end
    // normally or did not print them.
    [[nodiscard]] std::optional<ExitCounts> counts() const { return m_counts; }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }
    // What the latest run wrote to its standard error so far.
    [[nodiscard]] QString errorOutput();

private:
    QStringList m_arguments;
    QProcess m_process;
    QString m_linkPath;
    QString m_slavePath;
    QString m_errorOutput;
    std::optional<ExitCounts> m_counts;
};
