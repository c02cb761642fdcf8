#include "PrivateDisplay.h"

#include "ChildProcess.h"

#include <QDir>

namespace {

constexpr int startTimeoutMs = 10'000;
constexpr int endTimeoutMs = 5'000;

} // namespace

PrivateDisplay::PrivateDisplay(const QString& folder) {
    m_server.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("Xvfb.err")));
    // A test that aborts runs no destructor: the server must not outlive it all the same.
    endWithThisProcess(m_server);
    // The number comes on the first line once the server accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24")});
    QByteArray output;
    while (!output.contains('\n') && m_server.waitForReadyRead(startTimeoutMs))
        output += m_server.readAllStandardOutput();
    const QByteArray number = output.left(output.indexOf('\n')).trimmed();
    if (number.isEmpty())
        return;
    m_name = QStringLiteral(":") + QString::fromLatin1(number);
    // What would lead a program to another display, or another display's key.
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XAUTHORITY");
    qputenv("DISPLAY", m_name.toLatin1());
}

PrivateDisplay::~PrivateDisplay() {
    m_server.terminate();
    if (!m_server.waitForFinished(endTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished(endTimeoutMs);
    }
}
