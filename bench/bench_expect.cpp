// glcdterm-send, and the window's Send File…, running a script of 1,000
// command/expect pairs against a device on a pty that answers each command at
// once with a line ended by CR, as the device does: the time from the
// answer's last byte to the next command's first byte, as the device sees
// them on its side of the pty. The device runs on a thread of its own that
// waits in poll(), so that its clock reads each byte as it comes.

#include "support/BmpFixture.h"
#include "support/FakeDeviceLister.h"
#include "support/Figure.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"

#include <QAction>
#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int pairs = 1000;
constexpr double goalMs = 2;
// A device that hears nothing for this long has lost the program.
constexpr int silenceMs = 10000;

int fail(const QString& what) {
    std::fprintf(stderr, "bench_expect: %s\n", qPrintable(what));
    return 2;
}

QByteArray command(int n) { return QByteArray("c") + QByteArray::number(n).rightJustified(4, '0'); }

QByteArray script() {
    QByteArray text;
    for (int n = 0; n < pairs; ++n)
        text += command(n) + "\n#expect ^ok " + QByteArray::number(n) + "$\n";
    return text;
}

// The device's side: each command, when its first byte came and when the
// answer to it had been written.
struct Exchange {
    Clock::time_point firstByte;
    Clock::time_point answered;
};

struct DeviceRun {
    std::vector<Exchange> exchanges;
    QByteArray received;
    QString trouble;
};

DeviceRun playDevice(int master) {
    DeviceRun run;
    QByteArray pending;
    std::optional<Clock::time_point> firstByte;
    while (int(run.exchanges.size()) < pairs) {
        pollfd readable{master, POLLIN, 0};
        const int ready = ::poll(&readable, 1, silenceMs);
        const auto now = Clock::now();
        if (ready <= 0) {
            run.trouble = QStringLiteral("the program sent nothing for %1 ms after %2 commands")
                              .arg(silenceMs)
                              .arg(run.exchanges.size());
            return run;
        }
        char buffer[4096];
        const auto n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            run.trouble =
                QStringLiteral("the pty closed after %1 commands").arg(run.exchanges.size());
            return run;
        }
        run.received.append(buffer, n);
        for (qsizetype i = 0; i < n; ++i) {
            if (!firstByte)
                firstByte = now;
            if (buffer[i] != '\r') {
                pending += buffer[i];
                continue;
            }
            const QByteArray answer = "ok " + QByteArray::number(pending.mid(1).toInt()) + '\r';
            qsizetype written = 0;
            while (written < answer.size()) {
                const auto w =
                    ::write(master, answer.constData() + written, size_t(answer.size() - written));
                if (w > 0)
                    written += w;
            }
            run.exchanges.push_back({*firstByte, Clock::now()});
            firstByte.reset();
            pending.clear();
        }
    }
    return run;
}

// A pty in raw mode, the device's side and the program's.
struct RawPty {
    int master = -1;
    int slave = -1;
    QString slavePath;
};

std::optional<RawPty> openRawPty() {
    RawPty pty;
    char name[256] = {};
    if (::openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0)
        return std::nullopt;
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave, TCSANOW, &raw);
    pty.slavePath = QString::fromLocal8Bit(name);
    return pty;
}

// The figure of one program's run: the device's side of it, and the
// program's trouble, when it had one.
void reportRun(const QString& figure, const DeviceRun& device, const QString& trouble,
               const QString& note) {
    if (!device.trouble.isEmpty() || !trouble.isEmpty()) {
        invalid(figure, QStringLiteral("%1 %2").arg(device.trouble, trouble).trimmed());
        return;
    }
    QByteArray expected;
    for (int n = 0; n < pairs; ++n)
        expected += command(n) + '\r';
    if (device.received != expected) {
        invalid(figure, QStringLiteral("the device did not get the 1000 commands in order"));
        return;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < device.exchanges.size(); ++i)
        gaps.push_back(std::chrono::duration<double, std::milli>(device.exchanges[i].firstByte
                                                                 - device.exchanges[i - 1].answered)
                           .count());
    report(figure, percentile(gaps, 0.99), QStringLiteral("ms"), Goal::AtMost, goalMs,
           QStringLiteral("%1 pairs; median %2 ms, longest %3 ms; %4")
               .arg(pairs)
               .arg(median(gaps), 0, 'f', 3)
               .arg(*std::max_element(gaps.begin(), gaps.end()), 0, 'f', 3)
               .arg(note));
}

void measureSend(const QString& folder) {
    const QString figure =
        QStringLiteral("expect: glcdterm-send, an answer's last byte to the next "
                       "command's first byte, 99th percentile");
    const auto pty = openRawPty();
    if (!pty) {
        invalid(figure, QStringLiteral("no pty"));
        return;
    }
    auto link = PortLink::create(folder, QStringLiteral("answering"), pty->slavePath);
    if (!link.ok()) {
        invalid(figure, link.failure());
        return;
    }
    DeviceRun device;
    std::thread deviceThread([&] { device = playDevice(pty->master); });
    QProcess send;
    send.start(QStringLiteral(GLCDTERM_SEND_PATH),
               {QStringLiteral("answering"), QStringLiteral("--quiet"), QStringLiteral("--wait"),
                QStringLiteral("0")});
    send.write(script());
    send.closeWriteChannel();
    const bool ended = send.waitForFinished(60000);
    deviceThread.join();
    ::close(pty->slave);
    ::close(pty->master);
    const QString trouble =
        ended && send.exitCode() == 0
            ? QString()
            : QStringLiteral("(exit %1: %2)")
                  .arg(send.exitCode())
                  .arg(QString::fromLocal8Bit(send.readAllStandardError()).trimmed());
    reportRun(
        figure, device, trouble,
        QStringLiteral("stdout %1 bytes under --quiet").arg(send.readAllStandardOutput().size()));
}

// The window as the user runs it: connected, the script chosen through Send
// File…, every answer shown in the console as it comes.
void measureWindow(const QString& scriptPath) {
    const QString figure =
        QStringLiteral("expect: the window's Send File..., an answer's last byte to the next "
                       "command's first byte, 99th percentile");
    const auto pty = openRawPty();
    if (!pty) {
        invalid(figure, QStringLiteral("no pty"));
        return;
    }
    DeviceRun device;
    QString trouble;
    {
        WindowDriver driver(machineWith(pty->slavePath));
        if (driver.connectToOnlyPort()) {
            std::thread deviceThread([&] { device = playDevice(pty->master); });
            driver.sendFile(scriptPath);
            QAction& entry = *driver.action(u"SendFile");
            if (!runUntil([&] { return entry.text() != QStringLiteral("Stop Sending"); }, 60s))
                trouble = QStringLiteral("the file did not end within 60 s");
            else if (driver.message())
                trouble = driver.message()->text();
            deviceThread.join();
        } else {
            trouble = QStringLiteral("the window could not connect");
        }
    }
    ::close(pty->slave);
    ::close(pty->master);
    reportRun(figure, device, trouble, QStringLiteral("every answer shown in the console"));
}

} // namespace

int main(int argc, char* argv[]) {
    const QApplication app(argc, argv);
    const PrivateRuntime runtime;
    const auto folder = createVirtualPortFolder();
    if (!runtime.isValid() || !folder)
        return fail(QStringLiteral("no private runtime folder"));
    measureSend(*folder);
    const QString scriptPath = runtime.filePath(QStringLiteral("script.txt"));
    writeFile(scriptPath, script());
    measureWindow(scriptPath);
    return benchExitCode();
}
