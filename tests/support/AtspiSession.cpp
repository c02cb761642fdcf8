#include "AtspiSession.h"

#include "ChildProcess.h"

#include <QDir>
#include <QFile>

#include <ranges>

namespace {

constexpr int startTimeoutMs = 10'000;
constexpr int endTimeoutMs = 5'000;

// A session bus that starts no services: nothing the toolkit asks for on it
// may start a program that outlives the test.
constexpr char sessionBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The first line the process writes: what it prints once it is ready.
QByteArray firstLine(QProcess& process) {
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(startTimeoutMs))
        output += process.readAllStandardOutput();
    return output.left(output.indexOf('\n')).trimmed();
}

} // namespace

AtspiSession::AtspiSession()
    : m_display(m_runtime.path()) {
    if (!m_runtime.isValid())
        m_failure = QStringLiteral("no private runtime folder");
    else if (!startDisplay())
        m_failure = QStringLiteral("the X server did not start");
    else if (!startSessionBus())
        m_failure = QStringLiteral("the session bus did not start");
    else if (!startAccessibilityBus())
        m_failure = QStringLiteral("the accessibility bus did not start");
    if (m_failure.isEmpty())
        return;
    // The runtime folder goes with the session: what the programs said goes with the failure.
    for (const QFileInfo& log : QDir(m_runtime.path()).entryInfoList({QStringLiteral("*.err")})) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            m_failure += u'\n' + log.fileName() + QStringLiteral(": ")
                         + QString::fromLocal8Bit(file.readAll());
    }
}

AtspiSession::~AtspiSession() {
    for (auto& process : std::views::reverse(m_processes)) {
        process->terminate();
        if (!process->waitForFinished(endTimeoutMs)) {
            process->kill();
            process->waitForFinished(endTimeoutMs);
        }
    }
}

QProcess& AtspiSession::start(const QString& program, const QStringList& arguments, Output output) {
    auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
    const QString name = program.section(u'/', -1);
    process.setStandardErrorFile(m_runtime.filePath(name + QStringLiteral(".err")));
    if (output == Output::ToFile)
        process.setStandardOutputFile(m_runtime.filePath(name + QStringLiteral(".out")));
    // A test that aborts runs no destructor: its servers must not outlive it all the same.
    endWithThisProcess(process);
    process.start(program, arguments);
    process.waitForStarted(startTimeoutMs);
    return process;
}

bool AtspiSession::startDisplay() {
    if (m_display.name().isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

bool AtspiSession::startSessionBus() {
    QFile config(m_runtime.filePath(QStringLiteral("session-bus.conf")));
    const QString socket = m_runtime.filePath(QStringLiteral("session-bus"));
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(sessionBusConfig).arg(socket).toUtf8()) < 0)
        return false;
    config.close();
    QProcess& bus = start(QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--config-file=") + config.fileName()});
    const QByteArray address = firstLine(bus);
    return !address.isEmpty() && qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

// The launcher serves the accessibility bus's address on the session bus,
// where the toolkit looks for it; the toolkit of Qt 6.4 connects to a bus
// named by AT_SPI_BUS_ADDRESS but never registers the program there. The
// registry daemon is started by that bus, and ends with the session bus.
bool AtspiSession::startAccessibilityBus() {
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const QProcess& launcher = start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                     {QStringLiteral("--launch-immediately")}, Output::ToFile);
    if (launcher.state() != QProcess::Running)
        return false;
    QProcess wait;
    wait.start(QStringLiteral("gdbus"),
               {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                QString::number(startTimeoutMs / 1000), QStringLiteral("org.a11y.Bus")});
    return wait.waitForFinished(startTimeoutMs + endTimeoutMs) && wait.exitCode() == 0;
}
