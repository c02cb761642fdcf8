/*
 * Runs the simulator as a child process and takes its two port paths from the first line it
 * prints. start() and stop() wait up to ten seconds in Qt's event loop; stop() then reads the exit
 * counts from the standard error.
 */
#include "SimulatedDevice.h"

#include <QtTest>

#include <csignal>

SimulatedDevice::SimulatedDevice(QString name, QString pngPath)
    : m_name(std::move(name))
    , m_pngPath(std::move(pngPath)) {}

SimulatedDevice::~SimulatedDevice() {
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool SimulatedDevice::start(const QStringList& options) {
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--name"), m_name};
    if (!m_pngPath.isEmpty())
        arguments << QStringLiteral("--png") << m_pngPath;
    m_counts.reset();
    m_process.start(QStringLiteral(GLCDTERM_SIM_PATH), arguments + options);
    if (!QTest::qWaitFor([this] { return m_process.canReadLine() || !isRunning(); }, 10000))
        return false;
    const QStringList fields =
        QString::fromLocal8Bit(m_process.readLine()).trimmed().split(QLatin1Char(' '));
    // A process that exits silently gives an empty line, which splits into one field and so fails
    // here.
    if (fields.size() != 2) {
        qWarning("glcdterm-sim did not start: %s", m_process.readAllStandardError().constData());
        return false;
    }
    m_slavePath = fields[0];
    m_linkPath = fields[1];
    return true;
}

void SimulatedDevice::signal(int signal) {
    // Without a process the id is 0, and kill() on 0 would signal the test's own process group.
    if (isRunning())
        ::kill(pid_t(m_process.processId()), signal);
}

bool SimulatedDevice::stop(int signal) {
    this->signal(signal);
    if (!QTest::qWaitFor([this] { return !isRunning(); }, 10000))
        return false;
    if (const auto counts =
            findExitCounts(QString::fromLocal8Bit(m_process.readAllStandardError())))
        m_counts = counts;
    return true;
}
