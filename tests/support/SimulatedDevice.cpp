/*
 * Runs the simulator as a child process with arguments fixed at construction and reads its port
 * paths from the first line it prints. start() clears the last run's counts and error text, then
 * waits for that line or an early exit. stop() signals, waits, and takes the counts from the error
 * output if the exit was normal. Both waits last ten seconds at most and keep events running.
 */
#include "SimulatedDevice.h"

#include "ChildProcess.h"

#include <QtTest>

#include <csignal>

namespace {
constexpr int waitMs = 10'000;
} // namespace

SimulatedDevice::SimulatedDevice(QString name, QString pngPath, Display display) {
    if (display == Display::Headless)
        m_arguments << QStringLiteral("--headless");
    if (!name.isEmpty())
        m_arguments << QStringLiteral("--name") << name;
    if (!pngPath.isEmpty())
        m_arguments << QStringLiteral("--png") << pngPath;
    endWithThisProcess(m_process);
}

SimulatedDevice::~SimulatedDevice() {
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool SimulatedDevice::start(const QStringList& options) {
    m_counts.reset();
    m_errorOutput.clear();
    m_process.start(QStringLiteral(GLCDTERM_SIM_PATH), m_arguments + options);
    if (!QTest::qWaitFor([this] { return m_process.canReadLine() || !isRunning(); }, waitMs))
        return false;
    // The announcement is one line: the pty's slave and the link.
    const QStringList fields =
        QString::fromLocal8Bit(m_process.readLine()).trimmed().split(QLatin1Char(' '));
    // An exit without output leaves a single empty field, so it fails here too.
    if (fields.size() != 2) {
        qWarning("glcdterm-sim did not start: %s", qPrintable(errorOutput()));
        return false;
    }
    m_slavePath = fields[0];
    m_linkPath = fields[1];
    return true;
}

void SimulatedDevice::signal(int signal) {
    if (isRunning())
        ::kill(pid(), signal);
}

bool SimulatedDevice::stop(int signal) {
    this->signal(signal);
    if (!QTest::qWaitFor([this] { return !isRunning(); }, waitMs))
        return false;
    if (m_process.exitStatus() == QProcess::NormalExit)
        m_counts = findExitCounts(errorOutput());
    return true;
}

QString SimulatedDevice::errorOutput() {
    // Reading empties the process's buffer, so the text is added up for later calls.
    m_errorOutput += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_errorOutput;
}
