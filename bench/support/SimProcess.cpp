/*
 * Launches the simulator, reads its announcement from standard output, and later ends it with a
 * signal and takes its counts from standard error. A process still running at destruction is
 * killed.
 */
#include "SimProcess.h"

#include "ChildProcess.h"

#include <csignal>

namespace {
constexpr int startTimeoutMs = 10'000;
} // namespace

SimProcess::SimProcess(const QString& name, const QStringList& options) {
    endWithThisProcess(m_process);
    m_process.start(QStringLiteral(GLCDTERM_SIM_PATH),
                    QStringList{QStringLiteral("--headless"), QStringLiteral("--name"), name}
                        + options);
    // The announcement is one line: the pty's slave and the link.
    while (m_process.waitForReadyRead(startTimeoutMs)) {
        // A read may bring only part of the line, so waiting goes on; the ten seconds apply to
        // each wait, not to the whole.
        if (m_process.canReadLine()) {
            m_started = m_process.readLine().trimmed().split(' ').size() == 2;
            return;
        }
    }
}

SimProcess::~SimProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::optional<ExitCounts> SimProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return std::nullopt;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    // On a timeout the process is left running, and the destructor kills it.
    if (!m_process.waitForFinished(startTimeoutMs)
        || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return findExitCounts(QString::fromLocal8Bit(m_process.readAllStandardError()));
}
