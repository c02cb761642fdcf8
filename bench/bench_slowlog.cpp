// A log slower than the device. The window first takes a round of the flood
// unlogged, which gives the flood's rate; then it logs, with times, into a
// FIFO that a thread of the bench drains at a tenth of that rate into a file
// in RAM. The log holds the device back to its pace: the figures are the
// longest time the console took no line while the flood was under way or
// still held in the port, every line of the console checked against the
// flood, and every line of the file against the console's.
// usage: bench_slowlog [SECONDS]   (the logged round's time, 8 unless given)

#include "support/ConsoleTally.h"
#include "support/Figure.h"
#include "support/FloodLogCheck.h"
#include "support/FloodWriter.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "sim/FloodLines.h"
#include "terminal/ConsoleLog.h"
#include "terminal/widgets/ConsoleView.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr qsizetype premadeBytes = 8 * 1024 * 1024;
constexpr quint32 floodSeed = 23;
constexpr Seconds unloggedTime = 3s;
constexpr double drainShare = 0.1; // of the flood's rate
constexpr double stallGoalMs = 1000;
const QString linkName = QStringLiteral("bench-slowlog");

// Reads a FIFO at a steady rate into a file, from a thread of its own, until
// the log's end closes the FIFO.
class Drain final {
public:
    Drain(const QString& fifo, const QString& file) {
        m_in = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_out = ::open(QFile::encodeName(file).constData(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    ~Drain() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : {m_in, m_out}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;

    [[nodiscard]] bool ready() const { return m_in >= 0 && m_out >= 0; }
    // Begins the draining at `rate` bytes a second.
    void start(double rate) {
        m_thread = std::thread([this, rate] { run(rate); });
    }
    // The writer closed the FIFO, and all it wrote is in the file.
    [[nodiscard]] bool ended() const { return m_ended.load(); }

private:
    void run(double rate) {
        constexpr auto tick = 5ms;
        static char buffer[1 << 20];
        const auto begin = Clock::now();
        qint64 drained = 0;
        bool opened = false; // the writer has had the FIFO open
        while (!m_stop) {
            std::this_thread::sleep_for(tick);
            const auto due = qint64(rate * Seconds(Clock::now() - begin).count()) - drained;
            const auto n =
                ::read(m_in, buffer, size_t(std::clamp<qint64>(due, 1, qint64(sizeof buffer))));
            if (n > 0) {
                opened = true;
                drained += n;
                for (qint64 at = 0; at < n;)
                    at += std::max<qint64>(::write(m_out, buffer + at, size_t(n - at)), 0);
            } else if (n == 0 && opened) {
                m_ended = true;
                return;
            }
        }
    }

    int m_in = -1;
    int m_out = -1;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_ended = false;
    std::thread m_thread;
};

// The longest time the console went without a new line, while it is watched.
class StallWatch final {
public:
    explicit StallWatch(const ConsoleView& console)
        : m_store(console.lines()) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    }
    void start() {
        m_seen = m_store.last();
        m_since = Clock::now();
        m_timer.start(2ms);
    }
    void stop() {
        look();
        m_timer.stop();
    }
    [[nodiscard]] double longestMs() const { return m_longest.count(); }

private:
    void look() {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_since));
        if (m_store.last() != m_seen) {
            m_seen = m_store.last();
            m_since = now;
        }
    }

    const LineStore& m_store;
    QTimer m_timer;
    qint64 m_seen = 0;
    Clock::time_point m_since;
    std::chrono::duration<double, std::milli> m_longest{};
};

// A round of the flood: the console's rate, once it holds every line written.
struct Round {
    double rate = 0; // bytes a second
    qint64 linesMissing = 0;
};

Round floodRound(FloodWriter& writer, const ConsoleView& console, ConsoleTally& tally,
                 Seconds time) {
    const qint64 storeBefore = console.lines().last();
    const qint64 bytesBefore = tally.bytes();
    const qint64 linesBefore = tally.lines();
    const auto begin = Clock::now();
    writer.start(std::chrono::duration_cast<std::chrono::nanoseconds>(time));
    runUntil([&] { return !writer.writing(); },
             std::chrono::ceil<std::chrono::milliseconds>(time) + 5s, 1ms);
    const FloodWriter::Round written = writer.finish();
    const LineStore& store = console.lines();
    // Logged, what the port holds still goes at the log's pace.
    runUntil([&] { return store.last() - storeBefore >= written.lines; }, 120s, 1ms);
    const Seconds elapsed = Clock::now() - begin;
    runUntil([&] { return tally.lines() - linesBefore >= written.lines; }, 10s, 1ms);
    return {double(tally.bytes() - bytesBefore) / elapsed.count(),
            std::abs(tally.lines() - linesBefore - written.lines)};
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_slowlog: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const int seconds = arguments.isEmpty() ? 8 : arguments.front().toInt();
    if (!runtime.isValid() || seconds <= 0)
        return fail("no private runtime folder, or no time to flood");

    QRandomGenerator random(floodSeed);
    const QByteArray lines = floodLines(random, premadeBytes);
    FloodWriter writer(lines, linkName);
    if (!writer.error().isEmpty())
        return fail(qPrintable(writer.error()));
    WindowDriver window;
    if (!window.waitExposed())
        return fail("the window was not shown");
    ConsoleTally tally(window.console(), lines);
    if (!window.connectTo(writer.linkPath()))
        return fail("the window did not connect to the flooded port");

    const Round unlogged = floodRound(writer, window.console(), tally, unloggedTime);
    const double drainRate = unlogged.rate * drainShare;

    const QString fifo = runtime.filePath(QStringLiteral("slow.fifo"));
    const QString logPath = QStringLiteral("/dev/shm/glcdterm-bench-slowlog-%1.log").arg(getpid());
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return fail("the FIFO could not be made");
    Drain drain(fifo, logPath);
    if (!drain.ready())
        return fail("the FIFO or the file it drains into could not be opened");
    const auto removeLog = qScopeGuard([&] { QFile::remove(logPath); });
    // Times on, as the log check wants them.
    window.console().showForm({true, false});
    window.startLog(fifo);
    auto* log = window.window().findChild<ConsoleLog*>();
    if (!log || !log->running())
        return fail("the log did not start");
    const FloodLogCheck logCheck(window.console(), tally);
    const qint64 unloggedLines = tally.lines();
    drain.start(drainRate);

    StallWatch stalls(window.console());
    stalls.start();
    const Round logged = floodRound(writer, window.console(), tally, Seconds(seconds));
    stalls.stop();
    // Everything handed to the log is written before it stops: nothing is given up.
    runUntil([&] { return log->room() == ConsoleLog::backlogLimit; }, 60s, 1ms);
    const bool failed = !log->running() || window.message() != nullptr;
    log->stop();
    runUntil([&] { return drain.ended(); }, 30s);
    const FloodLogCheck::Result file = logCheck.check(logPath);
    if (!file.readable)
        return fail("the log file could not be read");

    const qint64 loggedLines = tally.lines() - unloggedLines;
    const QString name = QStringLiteral("slow log: ");
    inform(name + QStringLiteral("the log's pace / the flood's"), drainRate / unlogged.rate,
           QStringLiteral("x"),
           QStringLiteral("the FIFO drained at %1 MB/s; the window took %2 MB/s unlogged, %3 MB/s "
                          "logged")
               .arg(drainRate / 1e6, 0, 'f', 2)
               .arg(unlogged.rate / 1e6, 0, 'f', 1)
               .arg(logged.rate / 1e6, 0, 'f', 2));
    report(name + QStringLiteral("longest time the console took no line"), stalls.longestMs(),
           QStringLiteral("ms"), Goal::AtMost, stallGoalMs,
           QStringLiteral("over a round of %1 s and what the port held after it").arg(seconds));
    report(name + QStringLiteral("lines missing from the console, or extra"),
           double(unlogged.linesMissing + logged.linesMissing), QStringLiteral("lines"),
           Goal::AtMost, 0, QStringLiteral("%1 in the console").arg(tally.lines()));
    report(name + QStringLiteral("lines torn or changed"), double(tally.malformed()),
           QStringLiteral("lines"), Goal::AtMost, 0);
    report(name + QStringLiteral("the log given up"), failed ? 1 : 0, QStringLiteral("times"),
           Goal::AtMost, 0);
    report(name + QStringLiteral("lines of the file unlike the console's"),
           double(file.sameAsConsole ? 0 : std::max<qint64>(1, std::abs(file.lines - loggedLines))),
           QStringLiteral("lines"), Goal::AtMost, 0,
           QStringLiteral("%1 in the file, %2 in the console since the log began; %3")
               .arg(file.lines)
               .arg(loggedLines)
               .arg(file.sameAsConsole ? QStringLiteral("each the same")
                                       : QStringLiteral("not the same")));
    report(name + QStringLiteral("lines of the file without their time, or out of order"),
           double(file.malformed + file.timesBack), QStringLiteral("lines"), Goal::AtMost, 0);
    return benchExitCode();
}
