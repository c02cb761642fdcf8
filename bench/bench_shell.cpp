// The programs from a shell: `glcdterm --help` against /bin/true in the same
// run, so that the figure is the program's own cost beyond starting a process;
// `glcdterm-send --list` with 16 ports against `glcdterm-send --version`, the
// same program doing nothing, for the listing's cost, and against /bin/true;
// and glcdterm-send uploading the all-dark picture to a simulated device that
// reads at the line rate, from the program's start to its end, over the
// wire's time.

#include "support/BmpFixture.h"
#include "support/Figure.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"

#include "serial/VirtualPortFolder.h"
#include "sim/LineRatePacer.h"
#include "sim/PortLink.h"
#include "sim/PtyEndpoint.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An odd count, so that the median is one measured time, the sixteenth of 31 once sorted.
constexpr int runs = 31;
constexpr double helpGoalMs = 20;
constexpr double listGoalMs = 5;
constexpr int listedPorts = 16;
constexpr double uploadGoal = 1.02;
// Three bytes to begin the picture and five for each of its 128 x 64 pixels: 3 + 5 * 8192 = 40963.
constexpr qint64 uploadBytes = 3 + 5 * 128 * 64;

int fail(const char* what) {
    std::fprintf(stderr, "bench_shell: %s\n", what);
    return 2;
}

// One run of a program to its end, in milliseconds; nothing when it failed.
std::optional<double> timeRun(const QString& program, const QStringList& arguments) {
    // The wait blocks without running this thread's event loop, so this suits programs that need
    // no answer from a device simulated here. It returns false on a failed start as well as after
    // ten seconds, and either gives nothing.
    QProcess process;
    QElapsedTimer clock;
    // Started before the process is, so that creating and loading it are part of the time.
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e6;
}

// Takes a copy, since sorting reorders it. The list must not be empty; an even count would give
// the upper of the two middle values.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

struct Command {
    QString program;
    QStringList arguments;
};

// The commands in turn, `runs` times: the median time of each.
std::optional<std::vector<double>> medians(const std::vector<Command>& commands) {
    // One list of times for each command, in the order of `commands`, which the result keeps:
    // callers pick their medians by index.
    std::vector<std::vector<double>> times(commands.size());
    for (int i = 0; i < runs; ++i) {
        // Each round runs every command once, so that a machine growing slower or faster meanwhile
        // weighs on all of them alike and their differences stay fair.
        for (size_t c = 0; c < commands.size(); ++c) {
            const auto ran = timeRun(commands[c].program, commands[c].arguments);
            // A single failed run drops the whole measurement, since a median over the remaining
            // runs would hide it.
            if (!ran)
                return std::nullopt;
            times[c].push_back(*ran);
        }
    }
    std::vector<double> result;
    for (const auto& each : times)
        result.push_back(median(each));
    return result;
}

const Command bareProcess{QStringLiteral("/bin/true"), {}};

// Members are destroyed in reverse order: the link goes first, then the simulator, and last the
// endpoint it was built on. Moving a Device moves only the pointers, so the endpoint stays at the
// address the simulator was given.
struct Device {
    std::unique_ptr<PtyEndpoint> pty;
    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<PortLink> link;
};

// Makes a device that the programs can find by `name` in `folder`. It gives nothing when the
// endpoint or the link cannot be made, and what was made by then is released on return.
std::optional<Device> simulatedDevice(const QString& folder, const QString& name, bool lineRate) {
    Device device;
    auto pty = PtyEndpoint::create();
    if (!pty.ok())
        return std::nullopt;
    device.pty = std::move(pty).value();
    SimOptions options;
    options.lineRate = lineRate;
    device.simulator = std::make_unique<Simulator>(*device.pty, options);
    auto link = PortLink::create(folder, name, device.pty->slavePath());
    if (!link.ok())
        return std::nullopt;
    device.link = std::move(link).value();
    return device;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    const PrivateRuntime runtime;
    const auto folder = createVirtualPortFolder();
    if (!runtime.isValid() || !folder)
        return fail("no private runtime folder");

    const auto help =
        medians({{QStringLiteral(GLCDTERM_PATH), {QStringLiteral("--help")}}, bareProcess});
    if (!help)
        return fail("glcdterm --help failed");
    // The figure is a difference of two medians: 12 ms against 1 ms would be reported as 11 ms.
    report(QStringLiteral("shell: glcdterm --help beyond /bin/true"), (*help)[0] - (*help)[1],
           QStringLiteral("ms"), Goal::AtMost, helpGoalMs,
           QStringLiteral("median of %1: %2 ms, /bin/true %3 ms")
               .arg(runs)
               .arg((*help)[0], 0, 'f', 2)
               .arg((*help)[1], 0, 'f', 2));

    // The devices are kept here while the listing is timed, since their links last only as long as
    // they do.
    std::vector<Device> ports;
    for (int i = 0; i < listedPorts; ++i) {
        auto device = simulatedDevice(*folder, QStringLiteral("port%1").arg(i), false);
        if (!device)
            return fail("cannot make the ports");
        ports.push_back(std::move(*device));
    }
    // An untimed run, because timeRun drops what a program prints. The count of listed devices
    // goes into the figure's text beside the 16 made.
    QProcess check;
    check.start(QStringLiteral(GLCDTERM_SEND_PATH), {QStringLiteral("--list")});
    check.waitForFinished();
    const qsizetype listed = check.readAllStandardOutput().count("simulated device");
    const auto list = medians({{QStringLiteral(GLCDTERM_SEND_PATH), {QStringLiteral("--list")}},
                               {QStringLiteral(GLCDTERM_SEND_PATH), {QStringLiteral("--version")}},
                               bareProcess});
    if (!list)
        return fail("glcdterm-send --list failed");
    report(QStringLiteral("shell: glcdterm-send --list beyond --version"), (*list)[0] - (*list)[1],
           QStringLiteral("ms"), Goal::AtMost, listGoalMs,
           QStringLiteral("%1 ports present, %2 listed; median of %3: %4 ms, --version %5 ms")
               .arg(listedPorts)
               .arg(listed)
               .arg(runs)
               .arg((*list)[0], 0, 'f', 2)
               .arg((*list)[1], 0, 'f', 2));
    inform(QStringLiteral("shell: glcdterm-send --list beyond /bin/true"), (*list)[0] - (*list)[2],
           QStringLiteral("ms"),
           QStringLiteral("/bin/true %1 ms; most of it is loading Qt").arg((*list)[2], 0, 'f', 2));
    // The listed devices go before the upload, which leaves the event loop to the paced one alone.
    ports.clear();

    auto device = simulatedDevice(*folder, QStringLiteral("paced"), true);
    if (!device)
        return fail("cannot start the simulated device");
    // With every pixel dark each one costs a command, which is what uploadBytes counts.
    const QString picture = runtime.filePath(QStringLiteral("black.bmp"));
    writeFile(picture, bmpFile(filledImage(Qt::black)));
    QProcess send;
    QElapsedTimer clock;
    clock.start();
    send.start(QStringLiteral(GLCDTERM_SEND_PATH),
               {QStringLiteral("paced"), QStringLiteral("--picture"), picture,
                QStringLiteral("--wait"), QStringLiteral("0")});
    // The device reads in this process: the event loop runs while the program does.
    if (!runUntil([&] { return send.state() == QProcess::NotRunning; }, 30s)
        || send.exitCode() != 0)
        return fail(qPrintable(QStringLiteral("the upload failed: %1")
                                   .arg(QString::fromLocal8Bit(send.readAllStandardError()))));
    // Taken once the loop has seen the program gone, so its start and its exit count against the
    // goal too.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // At 11520 bytes a second, for example, 40963 bytes take 3.556 s, and a goal of 1.02 leaves
    // about 71 ms for everything besides the wire.
    const double wireSeconds = double(uploadBytes) / double(LineRatePacer::bytesPerSecond);
    const SimStatistics& read = device->simulator->device().statistics();
    report(QStringLiteral("shell: glcdterm-send upload / wire time"), seconds / wireSeconds,
           QStringLiteral("x"), Goal::AtMost, uploadGoal,
           QStringLiteral("start to end %1 s, the wire takes %2 s for %3 bytes; the device read "
                          "%4 bytes and drew %5 pixels")
               .arg(seconds, 0, 'f', 3)
               .arg(wireSeconds, 0, 'f', 3)
               .arg(uploadBytes)
               .arg(read.bytesRead)
               .arg(read.pixelsSet));
    // All 8192 pixels must be drawn, so that an upload which is quick because it lost some does
    // not pass.
    report(QStringLiteral("shell: glcdterm-send upload, pixels the device drew"),
           double(read.pixelsSet), QStringLiteral("px"), Goal::AtLeast, 128 * 64);
    return benchExitCode();
}
