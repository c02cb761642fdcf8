// A chatty device: the simulator floods the real window with random lines of 1
// to 80 printable characters, each ending CR LF, as fast as the pty takes them.
// Checks every line into the console as it shows, against the simulator's own
// count: each must be one whole device line. Measures the lateness of the
// window's answer to an event due every 5 ms, the resident memory, and the
// rate received against a bare read loop of the same kind of pty in this run.
// With --log, the window logs the flood with times into a RAM-backed folder,
// and every line of the file is checked against the console's.
// usage: bench_flood [SECONDS] [--log]   (30 unless given)

#include "support/ConsoleTally.h"
#include "support/Figure.h"
#include "support/FloodLogCheck.h"
#include "support/LatencyProbe.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"
#include "support/SimulatedDevice.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "terminal/ConsoleLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr double lineRateBytesPerSecond = 11520;
constexpr double rateGoal = 0.8; // of the bare read loop's
constexpr double latencyGoalMs = 10;
constexpr double worstLatencyGoalMs = 20;
constexpr double memoryGoalMb = 200;
const QString simName = QStringLiteral("bench-flood");

// What the simulator wrote before the window had the port, read here so that the
// window's opening, which discards what waits, discards nothing: the CRs in it,
// one for each line begun, counted as the lines' ends.
std::optional<qint64> drainLineEnds(const QString& link) {
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    qint64 ends = 0;
    char buffer[4096];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        ends += std::count(buffer, buffer + n, '\r');
    }
    ::close(fd);
    return ends;
}

// The pty's own limit: a bare reader of a second flooding simulator, bytes per second.
std::optional<double> ptyRate(const QString& link, std::chrono::seconds time) {
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDONLY | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    qint64 bytes = 0;
    char buffer[65536];
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < std::chrono::milliseconds(time).count()) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes += n;
    }
    ::close(fd);
    return double(bytes) / (double(clock.nsecsElapsed()) / 1e9);
}

// The same from a flooding simulator of its own, for 3 s.
std::optional<double> bareReadRate() {
    SimulatedDevice bare(QStringLiteral("bench-flood-bare"));
    if (!bare.start({QStringLiteral("--flood")}))
        return std::nullopt;
    return ptyRate(bare.linkPath(), 3s);
}

// Samples the resident memory every 100 ms.
struct MemorySampler {
    QTimer timer;
    qint64 highest = 0;
    MemorySampler() {
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { highest = std::max(highest, residentBytes()); });
        timer.start(100ms);
    }
};

// A stop signal takes effect at the process's next return from the kernel; until the
// kernel says it is stopped, it may still write.
bool stopped(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line[state] == 'T';
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_flood: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool logged = arguments.contains(QStringLiteral("--log"));
    const auto given =
        std::ranges::find_if(arguments, [](const QString& a) { return !a.startsWith(u'-'); });
    const int seconds = given != arguments.end() ? given->toInt() : 30;
    // Each figure's name says which flood it is of.
    const QString flood = logged ? QStringLiteral("flood, logged") : QStringLiteral("flood");
    if (!runtime.isValid() || seconds <= 0)
        return fail("no private runtime folder, or no time to flood");

    const std::optional<double> bareBefore = bareReadRate();
    if (!bareBefore)
        return fail("cannot read a flooding simulator");

    WindowDriver window;
    if (!window.waitExposed())
        return fail("the window was not shown");
    ConsoleTally tally(window.console());
    const QString logPath = QStringLiteral("/dev/shm/glcdterm-bench-flood-%1.log").arg(getpid());
    std::optional<FloodLogCheck> logCheck;
    if (logged) {
        QFile::remove(logPath);
        window.startLog(logPath);
        // Until the console's Timestamps toggle drives it, the log's times are set here.
        auto* log = window.window().findChild<ConsoleLog*>();
        if (!log || !log->running())
            return fail("the log did not start");
        log->setWithTimes(true);
        logCheck.emplace(window.console());
    }
    const qint64 idleResident = residentBytes();

    // The flood's time runs from the simulator's start; a second more covers the connecting.
    SimulatedDevice sim(simName);
    if (!sim.start({QStringLiteral("--flood"), QStringLiteral("--flood-seconds"),
                    QString::number(seconds + 1)}))
        return fail("the simulator did not start");
    ::kill(sim.pid(), SIGSTOP);
    if (!runUntil([&] { return stopped(sim.pid()); }, 5s))
        return fail("the simulator did not stop");
    const QString link = sim.linkPath();
    const auto drained = drainLineEnds(link);
    if (!drained)
        return fail("cannot read the simulated port");
    if (!window.connectTo(link))
        return fail("the window did not connect to the simulated port");

    LatencyProbe probe;
    MemorySampler memory;
    probe.start();
    const auto cpuBefore = processCpuTime();
    ::kill(sim.pid(), SIGCONT);
    // The flood ends on its own; the console has all it will get once a second passes quiet.
    runUntil([&] { return tally.lines() > 0 && tally.sinceLatest() > 1000; },
             std::chrono::seconds(seconds + 30));
    const auto cpu = processCpuTime() - cpuBefore;
    probe.stop();
    const qint64 endResident = residentBytes();
    const auto counts = sim.stop(SIGTERM) ? sim.counts() : std::nullopt;
    if (!counts)
        return fail("the simulator did not end cleanly");
    // The machine's pace drifts: the loop before and after the flood, on average.
    const std::optional<double> bareAfter = bareReadRate();
    if (!bareAfter)
        return fail("cannot read a flooding simulator");
    const double bareRate = (*bareBefore + *bareAfter) / 2;

    const qint64 arrived = *drained + tally.lines();
    const double span = tally.span();
    const double rate = span > 0 ? double(tally.bytes()) / span : 0;
    report(flood + QStringLiteral(": lines missing from the console, or extra"),
           double(std::abs(counts->linesFlooded - arrived)), QStringLiteral("lines"), Goal::AtMost,
           0,
           QStringLiteral("%1 sent, %2 read before connecting, %3 in the console")
               .arg(counts->linesFlooded)
               .arg(*drained)
               .arg(tally.lines()));
    report(flood + QStringLiteral(": lines torn or changed"), double(tally.malformed()),
           QStringLiteral("lines"), Goal::AtMost, 0);
    report(flood + QStringLiteral(": received rate / bare read loop"), rate / bareRate,
           QStringLiteral("x"), Goal::AtLeast, rateGoal,
           QStringLiteral("%1 MB/s, %2 bytes in %3 s; the loop %4 MB/s, %5 before and %6 after")
               .arg(rate / 1e6, 0, 'f', 2)
               .arg(tally.bytes())
               .arg(span, 0, 'f', 2)
               .arg(bareRate / 1e6, 0, 'f', 2)
               .arg(*bareBefore / 1e6, 0, 'f', 1)
               .arg(*bareAfter / 1e6, 0, 'f', 1));
    inform(flood + QStringLiteral(": received rate / line rate"), rate / lineRateBytesPerSecond,
           QStringLiteral("x"),
           QStringLiteral("%1 lines a second")
               .arg(double(tally.lines()) / std::max(span, 1e-9), 0, 'f', 0));
    report(flood + QStringLiteral(": event lateness, 99th percentile"),
           probe.percentile(0.99).count(), QStringLiteral("ms"), Goal::AtMost, latencyGoalMs,
           QStringLiteral("median %1 ms, %2 events")
               .arg(probe.percentile(0.5).count(), 0, 'f', 2)
               .arg(probe.count()));
    report(flood + QStringLiteral(": event lateness, worst"), probe.worst().count(),
           QStringLiteral("ms"), Goal::AtMost, worstLatencyGoalMs);
    report(flood + QStringLiteral(": resident memory at the end"), double(endResident) / mebibyte,
           QStringLiteral("MB"), Goal::AtMost, memoryGoalMb,
           QStringLiteral("%1 MB before, %2 MB at most")
               .arg(double(idleResident) / mebibyte, 0, 'f', 1)
               .arg(double(memory.highest) / mebibyte, 0, 'f', 1));
    inform(flood + QStringLiteral(": window CPU / flood time"), cpu.count() / std::max(span, 1e-9),
           QStringLiteral("cores"), QStringLiteral("%1 s CPU").arg(cpu.count(), 0, 'f', 2));
    if (logCheck) {
        window.window().findChild<ConsoleLog*>()->stop();
        const auto written = [&] { return logCheck->check(logPath); };
        runUntil([&] { return written().sameAsConsole; }, 30s);
        const FloodLogCheck::Result file = written();
        QFile::remove(logPath);
        if (!file.readable)
            return fail("the log file could not be read");
        report(flood + QStringLiteral(": lines of the file unlike the console's"),
               double(file.sameAsConsole
                          ? 0
                          : std::max<qint64>(1, std::abs(file.lines - tally.lines()))),
               QStringLiteral("lines"), Goal::AtMost, 0,
               QStringLiteral("%1 in the file, %2 in the console; %3 %4")
                   .arg(file.lines)
                   .arg(tally.lines())
                   .arg(file.sameAsConsole ? QStringLiteral("each the same")
                                           : QStringLiteral("not the same"))
                   .arg(logPath));
        report(flood + QStringLiteral(": lines of the file without their time, or out of order"),
               double(file.malformed + file.timesBack), QStringLiteral("lines"), Goal::AtMost, 0);
    }
    return benchExitCode();
}
