// The real glcdterm program under an X server of its own, as a user starts it:
// the time from exec to its window being mapped, and what it costs while it
// sits idle with its detection timer running: CPU time over 10 s, wake-ups and
// resident memory.

#include "support/ChildProcess.h"
#include "support/Figure.h"
#include "support/PrivateDisplay.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Odd, so starts[3] of the seven sorted times is the true median.
constexpr int startRuns = 7;
constexpr double startGoalMs = 300;
constexpr auto idleTime = 10s;
// Lets the work of starting up pass before the first idle reading.
constexpr auto settleTime = 2s;
// A share of one core, not of the whole machine.
constexpr double idleGoalPercent = 1.0;

int fail(const char* what) {
    std::fprintf(stderr, "bench_program: %s\n", what);
    return 2;
}

// Tells when the X server maps a top-level window, as the server reports it to
// a client that listens on the root window.
class MapWatcher {
public:
    // Connected before xev starts, so no output is missed. The count moves only while events are
    // processed, as during runUntil.
    MapWatcher() {
        QObject::connect(&m_xev, &QProcess::readyReadStandardOutput, [this] {
            // One signal can bring several lines or part of one; an unfinished line stays buffered
            // until its end arrives.
            while (m_xev.canReadLine()) {
                // Only the line that opens an event starts with its name, so each mapping counts
                // once and UnmapNotify does not match.
                if (m_xev.readLine().startsWith("MapNotify"))
                    ++m_maps;
            }
        });
        endWithThisProcess(m_xev);
        m_xev.start(QStringLiteral("xev"), {QStringLiteral("-root"), QStringLiteral("-event"),
                                            QStringLiteral("substructure")});
        // xev says nothing until an event comes; give it time to ask for them.
        m_ready = m_xev.waitForStarted()
                  && !runUntil([this] { return m_xev.state() != QProcess::Running; }, 500ms);
    }
    ~MapWatcher() {
        m_xev.kill();
        m_xev.waitForFinished();
    }
    // False when xev did not start or ended within the first 500 ms; the count means nothing then.
    [[nodiscard]] bool isReady() const { return m_ready; }
    // A running total that is never reset: compare it with an earlier reading.
    [[nodiscard]] int maps() const { return m_maps; }

private:
    QProcess m_xev;
    int m_maps = 0;
    bool m_ready = false;
};

// Owns one run of the program. Making it starts nothing; the caller starts the process, and the
// destructor ends it on whichever path the scope is left.
struct Program {
    QProcess process;
    Program() {
        process.setProgram(QStringLiteral(GLCDTERM_PATH));
        endWithThisProcess(process);
    }
    ~Program() { end(); }
    void end() {
        if (process.state() == QProcess::NotRunning)
            return;
        // Asks first, so the program can close by itself, and kills it only after 5 seconds
        // without an end.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// Milliseconds from the start of the program to its window being mapped.
std::optional<double> timeStart(MapWatcher& maps) {
    Program program;
    // Read before the start, so that a mapping cannot slip in ahead of it. If it is 3, the wait
    // ends as soon as the count reaches 4.
    const int before = maps.maps();
    QElapsedTimer clock;
    clock.start();
    program.process.start();
    if (!runUntil([&] { return maps.maps() > before; }, 10s))
        return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e6;
}

// CPU nanoseconds of every thread of the process, and its voluntary context switches.
struct TaskUse {
    qint64 cpuNs = 0;
    qint64 switches = 0;
};

// The counters run from each thread's start, so one result is a total; only the difference of two
// tells the use over a period.
TaskUse taskUse(qint64 pid) {
    TaskUse use;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The first field is the time spent on the CPU in nanoseconds: "1500000 20000 12" adds
        // 1500000.
        QFile schedstat(QStringLiteral("%1/%2/schedstat").arg(tasks, task));
        if (schedstat.open(QIODevice::ReadOnly))
            use.cpuNs += schedstat.readAll().split(' ').value(0).toLongLong();
        QFile status(QStringLiteral("%1/%2/status").arg(tasks, task));
        // A thread can end between the listing and this open; it is then passed over.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // Matching from the start of the line keeps out "nonvoluntary_ctxt_switches:". A
            // voluntary switch is a thread going to sleep, so their number stands for the
            // wake-ups.
            if (line.startsWith("voluntary_ctxt_switches:"))
                use.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return use;
}

// "VmRSS:   51200 kB" gives 51200, which main reports as 50 MB. An unreadable file or a missing
// line gives 0.
qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Declared first, so it is destroyed last, after the X server that was given its path.
    PrivateRuntime runtime;
    QCoreApplication app(argc, argv);
    if (!runtime.isValid())
        return fail("needs a private runtime folder");
    const PrivateDisplay display(runtime.path());
    if (display.name().isEmpty())
        return fail("the X server did not start");
    // Set before any Program starts, since child processes inherit it; it makes them open their
    // windows on the X server.
    qputenv("QT_QPA_PLATFORM", "xcb");

    MapWatcher maps;
    if (!maps.isReady())
        return fail("xev did not start");
    std::vector<double> starts;
    for (int run = 0; run < startRuns; ++run) {
        const auto ms = timeStart(maps);
        if (!ms)
            return fail("the window was not mapped");
        starts.push_back(*ms);
    }
    // Taken before the sort, which loses the order of the runs.
    const double first = starts.front();
    std::ranges::sort(starts);
    report(QStringLiteral("start-up: exec to window mapped, median"), starts[starts.size() / 2],
           QStringLiteral("ms"), Goal::Below, startGoalMs,
           QStringLiteral("%1 runs, %2 to %3 ms, the first %4 ms")
               .arg(startRuns)
               .arg(starts.front(), 0, 'f', 1)
               .arg(starts.back(), 0, 'f', 1)
               .arg(first, 0, 'f', 1));

    // A new process for the idle figures; it stays up until main returns.
    Program program;
    program.process.start();
    if (!program.process.waitForStarted())
        return fail("the program did not start");
    runFor(settleTime);
    const qint64 pid = program.process.processId();
    // Both readings must be of the same process, so the pid is taken once, after the start is
    // confirmed.
    const TaskUse before = taskUse(pid);
    QElapsedTimer clock;
    clock.start();
    runFor(idleTime);
    const TaskUse after = taskUse(pid);
    // The measured time, not idleTime, is the divisor, as the wait may run over. 50 ms of CPU in
    // 10 s comes to 0.5 % of a core.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(after.cpuNs - before.cpuNs) / 1e9;
    report(QStringLiteral("idle: CPU of the window, detection running"),
           100.0 * cpuSeconds / seconds, QStringLiteral("% core"), Goal::Below, idleGoalPercent,
           QStringLiteral("%1 ms CPU in %2 s, %3 wake-ups/s")
               .arg(cpuSeconds * 1e3, 0, 'f', 1)
               .arg(seconds, 0, 'f', 1)
               .arg(double(after.switches - before.switches) / seconds, 0, 'f', 1));
    inform(QStringLiteral("idle: resident memory"), double(residentKb(pid)) / 1024.0,
           QStringLiteral("MB"));
    // An ended process leaves nothing to read under /proc, and its low figures would seem to meet
    // the goal; this turns such a run into a failure.
    if (program.process.state() != QProcess::Running)
        return fail("the program ended while idle");
    return benchExitCode();
}
