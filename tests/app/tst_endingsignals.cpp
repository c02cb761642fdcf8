#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"

#include "support/BmpFixture.h"
#include "support/ChildProcess.h"
#include "support/FailureText.h"
#include "support/PortLockFiles.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/RunUntil.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString linkName = QStringLiteral("dev");

bool ended(const QProcess& process) {
    return runUntil([&] { return process.state() == QProcess::NotRunning; }, 10s);
}

void addSignalRows() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
    QTest::newRow("SIGHUP") << SIGHUP << 129;
}

} // namespace

// The real programs, connected through a real pty and ended by a signal, or
// glcdterm-send by a reader of its output that has gone: each ends as its own
// Exit does, with 128 + the signal's number, and leaves the port to the next
// program at once. Killed where it stood instead, it would leave the tty
// marked exclusive, its lock file, and a log cut short.
class tst_EndingSignals final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<PortLink> m_link;
    QProcess m_program;
    qint64 m_pid = 0;

    // Started, and holding the port: the tty marked exclusive, its lock file written.
    [[nodiscard]] bool startHolding(const QString& program, const QStringList& arguments) {
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(program, arguments);
        m_pid = m_program.processId();
        return runUntil([&] { return m_device->isExclusive() && !lockFilesOf(m_pid).isEmpty(); },
                        10s);
    }

    // Ended by itself with `status`, the port left as Exit leaves it.
    void checkEndedFreeingThePort(int status) {
        QVERIFY(ended(m_program));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), status);
        QVERIFY(!m_device->isExclusive());
        QCOMPARE(lockFilesOf(m_pid), QStringList());

        m_device->clearReceived();
        QProcess next;
        endWithThisProcess(next);
        next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        next.start(QStringLiteral(GLCDTERM_SEND_PATH),
                   {linkName, QStringLiteral("--command"), QStringLiteral("next")});
        QVERIFY(ended(next));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY2(runUntil([&] { return m_device->received() == "next\r"; }, 5s),
                 m_device->received().toHex().constData());
    }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
        m_device = std::make_unique<Pty>();
        const auto folder = createVirtualPortFolder();
        QVERIFY(folder);
        auto link = PortLink::create(*folder, linkName, m_device->slavePath());
        QVERIFY2(link.ok(), qPrintable(failureText(link)));
        m_link = std::move(link).value();
        endWithThisProcess(m_program);
    }
    void cleanup() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        // What a program that failed here left, not to refuse the next test its pty.
        if (m_pid != 0)
            removeLockFilesOf(m_pid);
        m_pid = 0;
        m_link.reset();
        m_device.reset();
        m_runtime.reset();
    }

    // The window, connected and logging, with a line the device has not ended:
    // the log keeps that line, ended, then the "disconnected" marker, ended.
    void windowEndsAsExitDoes_data() { addSignalRows(); }
    void windowEndsAsExitDoes() {
        QFETCH(int, signal);
        QFETCH(int, status);
        const QString log = m_runtime->filePath(QStringLiteral("window.log"));
        QVERIFY(
            startHolding(QStringLiteral(GLCDTERM_PATH),
                         {QStringLiteral("--connect"), QStringLiteral("--log"), log, linkName}));
        // Bytes that come before the window has cleared the driver's are dropped as not its own.
        QVERIFY(runUntil([&] { return readFile(log).contains(") connected\n"); }, 10s));
        m_device->write("whole\r\n");
        QVERIFY(runUntil([&] { return readFile(log).contains("\nwhole\n"); }, 10s));
        m_device->write("open");
        // Read by the window before the signal: what it has not read, no one does.
        QVERIFY(runUntil([&] { return m_device->unreadByTheProgram() == 0; }, 10s));
        ::kill(pid_t(m_program.processId()), signal);
        checkEndedFreeingThePort(status);

        const QList<QByteArray> lines = readFile(log).split('\n');
        QVERIFY2(lines.size() >= 4, readFile(log).constData());
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(lines.at(lines.size() - 3), QByteArray("open"));
        const QByteArray& marker = lines.at(lines.size() - 2);
        QVERIFY2(marker.startsWith("[glcdterm ") && marker.endsWith(") disconnected"),
                 marker.constData());
    }

    // glcdterm-send taking its commands from standard input, which stays open.
    void sendEndsAsItsEndDoes_data() { addSignalRows(); }
    void sendEndsAsItsEndDoes() {
        QFETCH(int, signal);
        QFETCH(int, status);
        QVERIFY(startHolding(QStringLiteral(GLCDTERM_SEND_PATH), {linkName}));
        m_program.write("first\n");
        QVERIFY(runUntil([&] { return m_device->received() == "first\r"; }, 10s));
        m_device->write("reply\r\n");
        QByteArray out;
        QVERIFY2(runUntil(
                     [&] {
                         out += m_program.readAllStandardOutput();
                         return out == "reply\n";
                     },
                     10s),
                 out.toHex().constData());
        ::kill(pid_t(m_program.processId()), signal);
        checkEndedFreeingThePort(status);
    }

    // `glcdterm-send dev | head -c1`: the device's next line meets a pipe
    // that no one reads any more, and the program ends with 128 + SIGPIPE.
    void sendEndsWhenItsReaderHasGone() {
        std::array<int, 2> output{-1, -1};
        QVERIFY(::pipe2(output.data(), O_CLOEXEC) == 0);
        m_program.setChildProcessModifier([&output] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(output[1], STDOUT_FILENO);
        });
        const bool holding = startHolding(QStringLiteral(GLCDTERM_SEND_PATH), {linkName});
        for (const int fd : output)
            ::close(fd);
        QVERIFY(holding);
        m_device->write("nobody reads this\r\n");
        checkEndedFreeingThePort(141);
    }
};

QTEST_MAIN(tst_EndingSignals)
#include "tst_endingsignals.moc"
