// A chatty device against the true limit. A writer floods a pty with random
// lines of 1 to 80 printable characters, each ending CR LF, made before the
// flood starts, so that it is not what sets the pace. Pairs of rounds, one of
// a bare read loop and one of the real window, each fed by that writer, run
// on the same few CPUs, the loop first in one pair and the window in the
// next, so that a machine whose speed drifts favours neither; the figures are
// the medians of the pairs' ratios. The
// writer must have been able to push a good margin more than the bare loop
// took, else the ratio says nothing and is reported as invalid. Checks every
// line into the console as it shows: each must be one whole device line, and
// their count the writer's. Measures the lateness of the window's answer to
// an event due every 5 ms, the time from a key typed into the command entry
// to its line's CR on the wire, and the resident memory. With --log, the
// window logs the flood with times into a RAM-backed folder, and every line of
// the file is checked against the console's, with the console's time of it.
// With --reader, a screen reader listens to the console's text changes on an
// accessibility bus of the bench's own, and what it was told must add up to
// the text that came. With --hex, the console shows the flood as hex.
// usage: bench_flood [SECONDS] [--cpus N] [--log | --reader | --hex]
//   (each round's time, 8 unless given; the window's CPUs, 2 unless given)

#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/ConsoleTally.h"
#include "support/CorePlacement.h"
#include "support/Figure.h"
#include "support/FloodLogCheck.h"
#include "support/FloodWriter.h"
#include "support/KeyProbe.h"
#include "support/LatencyProbe.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "serial/Link.h"
#include "sim/FloodLines.h"
#include "terminal/ConsoleLog.h"
#include "terminal/widgets/ConsoleView.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

// A pty's speed moves from one level to another within seconds, and the
// median of three pairs is often one pair's. Rounds shorter than some seconds
// count the window's last frame, which shows the round's last line, against it.
constexpr int rounds = 5;
// Two CPUs: the writer on one, the reader on the other, on a machine of two cores as on a large
// one.
constexpr int defaultCores = 2;
// Lines made before the flood and written round and round, far more than the
// pty holds. They are the bench's, not the window's: the memory figures leave them out.
constexpr qsizetype premadeBytes = 8 * 1024 * 1024;
constexpr quint32 floodSeed = 22;
constexpr double headroomGoal = 1.2;    // the writer over the bare loop it feeds
constexpr double rateGoal = 0.85;       // of the bare read loop's
constexpr double loggedRateGoal = 0.85; // the same, logged with times
constexpr double readerRateGoal = 0.9;  // the same, a screen reader listening
constexpr double hexRateGoal = 0.85;    // the same, shown as hex
constexpr double cpuGoal = 1.3;         // CPU a device line, over the bare loop's
constexpr double variantCpuGoal = 1.5;  // the same, with a reader or as hex
constexpr double latencyGoalMs = 2;
constexpr double worstLatencyGoalMs = 10;
constexpr double keyGoalMs = 3;
constexpr double variantKeyGoalMs = 2; // logged, with a reader or as hex
constexpr double memoryGoalMb = 200;
constexpr double lineRateBytesPerSecond = bytesPerSecond(deviceLink.line);
const QString linkName = QStringLiteral("bench-flood");

struct Bare {
    double rate = 0;       // bytes per second
    double cpuPerLine = 0; // seconds
    double headroom = 0;   // of the writer over the loop
    double preempted = 0;  // share of the round the loop waited for a CPU
    double sleepsPerMb = 0;
};

// The loop a program that does nothing with its bytes would be: read() into 64 KiB.
std::optional<Bare> bareRound(FloodWriter& writer, Seconds time) {
    const int fd = ::open(QFile::encodeName(writer.slavePath()).constData(), O_RDONLY | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    writer.discardUnread();
    static char buffer[65536];
    qint64 bytes = 0;
    const auto cpuBefore = threadCpuTime();
    const auto waitBefore = threadRunQueueWait();
    const qint64 sleepsBefore = threadSleeps();
    const auto begin = FloodWriter::Clock::now();
    writer.start(std::chrono::duration_cast<std::chrono::nanoseconds>(time + 1s));
    while (FloodWriter::Clock::now() - begin < time) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes += n;
    }
    const Seconds elapsed = FloodWriter::Clock::now() - begin;
    const auto cpu = threadCpuTime() - cpuBefore;
    const auto waited = threadRunQueueWait() - waitBefore;
    const qint64 sleeps = threadSleeps() - sleepsBefore;
    writer.stop();
    const FloodWriter::Round written = writer.finish();
    ::close(fd);
    const double lines = double(written.lines) * double(bytes) / double(written.bytes);
    return Bare{double(bytes) / elapsed.count(), cpu.count() / lines, written.headroom(),
                waited / elapsed, double(sleeps) / (double(bytes) / 1e6)};
}

struct Windowed {
    double rate = 0;
    double cpuPerLine = 0; // the window's own, the check of its lines left out
    double cpu = 0;
    double checking = 0; // the bench's check of the lines, on the window's thread
    double time = 0;
    qint64 linesMissing = 0;
    double preempted = 0; // share of the round the window's thread waited for a CPU
    double sleepsPerMb = 0;
};

// The window takes a round of the flood; its time runs until its console holds the last line.
Windowed windowRound(FloodWriter& writer, const ConsoleView& console, ConsoleTally& tally,
                     Seconds time) {
    const qint64 storeBefore = console.lines().last();
    const qint64 linesBefore = tally.lines();
    const qint64 bytesBefore = tally.bytes();
    const auto tallyBefore = tally.cost();
    const auto cpuBefore = threadCpuTime();
    const auto waitBefore = threadRunQueueWait();
    const qint64 sleepsBefore = threadSleeps();
    const auto begin = FloodWriter::Clock::now();
    writer.start(std::chrono::duration_cast<std::chrono::nanoseconds>(time));
    runUntil([&] { return !writer.writing(); },
             std::chrono::ceil<std::chrono::milliseconds>(time) + 5s, 1ms);
    const FloodWriter::Round written = writer.finish();
    const LineStore& store = console.lines();
    runUntil([&] { return store.last() - storeBefore >= written.lines; }, 10s, 1ms);
    const Seconds elapsed = FloodWriter::Clock::now() - begin;
    const auto cpu = threadCpuTime() - cpuBefore;
    const auto waited = threadRunQueueWait() - waitBefore;
    const qint64 sleeps = threadSleeps() - sleepsBefore;
    // The tally looks at the lines a few at a time, after they came. Its work
    // within the round is the bench's, not the window's.
    const Seconds checking = tally.cost() - tallyBefore;
    runUntil([&] { return tally.lines() - linesBefore >= written.lines; }, 10s, 1ms);
    const qint64 lines = tally.lines() - linesBefore;
    const double own = (cpu - checking).count();
    return Windowed{double(tally.bytes() - bytesBefore) / elapsed.count(),
                    own / double(std::max<qint64>(lines, 1)),
                    own,
                    checking.count(),
                    elapsed.count(),
                    std::abs(lines - written.lines),
                    waited / elapsed,
                    double(sleeps) / (double(tally.bytes() - bytesBefore) / 1e6)};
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

template <typename T, typename F> std::vector<double> each(const std::vector<T>& all, F f) {
    std::vector<double> values;
    for (const T& one : all)
        values.push_back(f(one));
    return values;
}

// Which flood: the console as it starts, or with one thing more.
enum class Variant { Plain, Logged, Reader, Hex };

// What the command line asks for: which flood, the round's time, the CPUs.
struct FloodRun {
    Variant variant = Variant::Plain;
    int seconds = 8;
    int cpus = defaultCores;
};

// Nothing when the words are off: two variants, or a number that is not one.
std::optional<FloodRun> floodRunOf(int argc, char* argv[]) {
    FloodRun run;
    bool variantGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        const std::optional<Variant> named = argument == "--log"      ? Variant::Logged
                                             : argument == "--reader" ? Variant::Reader
                                             : argument == "--hex"    ? Variant::Hex
                                                                      : std::optional<Variant>();
        bool number = true;
        if (named) {
            if (variantGiven)
                return std::nullopt;
            run.variant = *named;
            variantGiven = true;
        } else if (argument == "--cpus" && i + 1 < argc) {
            run.cpus = QByteArrayView(argv[++i]).toInt(&number);
        } else {
            run.seconds = argument.toInt(&number);
        }
        if (!number || run.seconds <= 0 || run.cpus <= 0)
            return std::nullopt;
    }
    return run;
}

// What a screen reader was told of the console, from the changes it heard:
// the command entry's come with their text, the console's without.
struct ReaderTold {
    qint64 characters = 0; // inserted less removed
    qint64 inserts = 0;
    qint64 removals = 0;
};

ReaderTold consoleChanges(const QList<QJsonObject>& heard) {
    ReaderTold told;
    for (const QJsonObject& event : heard) {
        const qint64 length = event[u"length"].toInteger();
        if (event[u"textLength"].toInteger() > 0 || length == 0)
            continue;
        if (event[u"type"].toString().endsWith(u":insert")) {
            told.characters += length;
            ++told.inserts;
        } else if (event[u"type"].toString().endsWith(u":delete")) {
            told.characters -= length;
            ++told.removals;
        }
    }
    return told;
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_flood: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<FloodRun> run = floodRunOf(argc, argv);
    if (!run)
        return fail("usage: bench_flood [SECONDS] [--cpus N] [--log | --reader | --hex]");
    const Variant variant = run->variant;
    const int seconds = run->seconds;
    const bool logged = variant == Variant::Logged;
    // The reader's desktop, before the pinning: its X server and buses are not the window's.
    std::optional<AtspiSession> session;
    if (variant == Variant::Reader && !session.emplace().failure().isEmpty())
        return fail(qPrintable(session->failure()));
    // Before any thread starts, so that every one of them stays there.
    const std::optional<QString> placement = pinToCores(run->cpus);
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    // Each figure's name says which flood it is of, and each has a rate goal of its own.
    const auto [variantName, floodRateGoal] = [&]() -> std::pair<QString, double> {
        switch (variant) {
        case Variant::Logged:
            return {QStringLiteral("flood, logged"), loggedRateGoal};
        case Variant::Reader:
            return {QStringLiteral("flood, a reader listening"), readerRateGoal};
        case Variant::Hex:
            return {QStringLiteral("flood, hex"), hexRateGoal};
        case Variant::Plain:
            break;
        }
        return {QStringLiteral("flood"), rateGoal};
    }();
    // Another count of CPUs is a run of its own, to be told apart from the usual one.
    const QString flood = run->cpus == defaultCores
                              ? variantName
                              : QStringLiteral("%1, %2 CPUs").arg(variantName).arg(run->cpus);
    // Logged, the CPU and the worst lateness have no goal: the log's thread and its
    // disk take their share. Every variant answers the user as fast as the plain flood.
    const bool plain = variant == Variant::Plain;
    const Goal timingGoal = logged ? Goal::None : Goal::AtMost;
    const double lineCpuGoal = plain ? cpuGoal : variantCpuGoal;
    const double lineKeyGoalMs = plain ? keyGoalMs : variantKeyGoalMs;
    if (!placement)
        return fail("cannot pin the bench to its CPUs");
    if (!runtime.isValid() || seconds <= 0)
        return fail("no private runtime folder, or no time to flood");
    const Seconds roundTime(seconds);

    QRandomGenerator random(floodSeed);
    const QByteArray lines = floodLines(random, premadeBytes);
    FloodWriter bareWriter(lines);
    FloodWriter windowWriter(lines, linkName);
    if (!bareWriter.error().isEmpty() || !windowWriter.error().isEmpty())
        return fail(qPrintable(bareWriter.error() + windowWriter.error()));

    WindowDriver window;
    if (!window.waitExposed())
        return fail("the window was not shown");
    ConsoleTally tally(window.console(), lines);
    const qint64 idleResident = residentBytes() - lines.size();
    if (!window.connectTo(windowWriter.linkPath()))
        return fail("the window did not connect to the flooded port");
    const QString logPath = QStringLiteral("/dev/shm/glcdterm-bench-flood-%1.log").arg(getpid());
    std::optional<FloodLogCheck> logCheck;
    if (logged) {
        QFile::remove(logPath);
        // Times on, as the console's Timestamps entry turns them on for both.
        window.console().showForm({true, false});
        window.startLog(logPath);
        auto* log = window.window().findChild<ConsoleLog*>();
        if (!log || !log->running())
            return fail("the log did not start");
        logCheck.emplace(window.console(), tally);
    }
    if (variant == Variant::Hex)
        window.console().showForm({false, true});
    AtspiListener reader(atspiTextChanges);
    const qint64 charactersBefore = window.console().shown().characters();
    if (session) {
        if (!reader.start())
            return fail("the screen reader did not start listening");
        placeOutsidePinnedCores(reader.processId());
        // Until the window knows of the listener.
        runFor(300ms);
    }

    LatencyProbe probe;
    KeyProbe keys(*window.widget(u"CommandeTx"));
    std::vector<FloodWriter::Clock::time_point> arrivals;
    MemorySampler memory;
    std::vector<Bare> bares;
    std::vector<Windowed> windows;
    for (int round = 0; round < rounds; ++round) {
        const bool bareFirst = round % 2 == 0;
        const auto bare = [&] {
            const auto one = bareRound(bareWriter, roundTime);
            if (one)
                bares.push_back(*one);
            return one.has_value();
        };
        if (bareFirst && !bare())
            return fail("cannot read the bare loop's pty");
        probe.start();
        keys.start();
        windows.push_back(windowRound(windowWriter, window.console(), tally, roundTime));
        keys.stop();
        probe.stop();
        // What is still queued is handled before the bare loop holds the thread.
        runUntil(
            [&] {
                auto more = windowWriter.takeArrivals();
                arrivals.insert(arrivals.end(), more.begin(), more.end());
                return arrivals.size() >= keys.typed().size();
            },
            2s, 1ms);
        if (!bareFirst && !bare())
            return fail("cannot read the bare loop's pty");
    }
    const qint64 endResident = residentBytes() - lines.size();

    std::vector<double> keyMs;
    const std::vector<KeyProbe::Clock::time_point> typed = keys.typed();
    for (size_t i = 0; i < std::min(arrivals.size(), typed.size()); ++i)
        keyMs.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - typed[i]).count());
    std::vector<double> rateRatios;
    std::vector<double> cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        rateRatios.push_back(windows[size_t(round)].rate / bares[size_t(round)].rate);
        cpuRatios.push_back(windows[size_t(round)].cpuPerLine / bares[size_t(round)].cpuPerLine);
    }
    const double headroom = median(each(bares, [](const Bare& b) { return b.headroom; }));
    const double bareRate = median(each(bares, [](const Bare& b) { return b.rate; }));
    const double windowRate = median(each(windows, [](const Windowed& w) { return w.rate; }));
    const auto mbs = [](const std::vector<double>& rates) {
        QStringList shown;
        for (const double rate : rates)
            shown << QString::number(rate / 1e6, 'f', 1);
        return shown.join(QStringLiteral(", "));
    };
    const QString made =
        QStringLiteral("%1 pairs of rounds of %2 s, %3; the loop %4 MB/s, the window %5 MB/s")
            .arg(rounds)
            .arg(seconds)
            .arg(*placement)
            .arg(mbs(each(bares, [](const Bare& b) { return b.rate; })))
            .arg(mbs(each(windows, [](const Windowed& w) { return w.rate; })));

    qint64 missing = 0;
    for (const Windowed& w : windows)
        missing += w.linesMissing;
    report(flood + QStringLiteral(": lines missing from the console, or extra"), double(missing),
           QStringLiteral("lines"), Goal::AtMost, 0,
           QStringLiteral("%1 in the console").arg(tally.lines()));
    report(flood + QStringLiteral(": lines torn or changed"), double(tally.malformed()),
           QStringLiteral("lines"), Goal::AtMost, 0);
    const QString headroomName = flood + QStringLiteral(": writer's pace / bare read loop's");
    const QString rateName = flood + QStringLiteral(": received rate / bare read loop");
    report(headroomName, headroom, QStringLiteral("x"), Goal::AtLeast, headroomGoal,
           QStringLiteral("the writer waited for room %1% of the loop's time")
               .arg(100 * (1 - 1 / std::max(headroom, 1.0)), 0, 'f', 0));
    if (headroom >= headroomGoal) {
        report(rateName, median(rateRatios), QStringLiteral("x"), Goal::AtLeast, floodRateGoal,
               QStringLiteral("median %1 MB/s of the loop's %2; %3")
                   .arg(windowRate / 1e6, 0, 'f', 1)
                   .arg(bareRate / 1e6, 0, 'f', 1)
                   .arg(made));
        report(
            flood + QStringLiteral(": CPU a device line / bare read loop's"), median(cpuRatios),
            QStringLiteral("x"), timingGoal, lineCpuGoal,
            QStringLiteral("median %1 us a line, the loop %2 us; the check of the lines left out")
                .arg(median(each(windows, [](const Windowed& w) { return w.cpuPerLine; })) * 1e6, 0,
                     'f', 3)
                .arg(median(each(bares, [](const Bare& b) { return b.cpuPerLine; })) * 1e6, 0, 'f',
                     3));
    } else {
        invalid(rateName,
                QStringLiteral("the writer is not clear of the loop it feeds: %1").arg(made));
    }
    inform(flood + QStringLiteral(": received rate / line rate"),
           windowRate / lineRateBytesPerSecond, QStringLiteral("x"));
    report(flood + QStringLiteral(": event lateness, 99th percentile"),
           probe.percentile(0.99).count(), QStringLiteral("ms"), Goal::AtMost, latencyGoalMs,
           QStringLiteral("median %1 ms, %2 events")
               .arg(probe.percentile(0.5).count(), 0, 'f', 2)
               .arg(probe.count()));
    report(flood + QStringLiteral(": event lateness, worst"), probe.worst().count(),
           QStringLiteral("ms"), timingGoal, worstLatencyGoalMs);
    report(flood + QStringLiteral(": key to wire, 99th percentile"), percentile(keyMs, 0.99),
           QStringLiteral("ms"), Goal::AtMost, lineKeyGoalMs,
           QStringLiteral("median %1 ms, worst %2 ms, %3 of %4 lines typed reached the device")
               .arg(median(keyMs), 0, 'f', 2)
               .arg(percentile(keyMs, 1), 0, 'f', 2)
               .arg(arrivals.size())
               .arg(typed.size()));
    report(flood + QStringLiteral(": lines typed that did not reach the device"),
           double(typed.size() - std::min(arrivals.size(), typed.size())), QStringLiteral("lines"),
           Goal::AtMost, 0);
    inform(
        flood + QStringLiteral(": waiting for a CPU, the window's thread"),
        100 * median(each(windows, [](const Windowed& w) { return w.preempted; })),
        QStringLiteral("% of a round"),
        QStringLiteral("median; the bare loop %1%: ready to run, on a CPU taken by another process")
            .arg(100 * median(each(bares, [](const Bare& b) { return b.preempted; })), 0, 'f', 1));
    inform(flood + QStringLiteral(": the reader's sleeps a MB, the window's thread"),
           median(each(windows, [](const Windowed& w) { return w.sleepsPerMb; })),
           QStringLiteral("sleeps"),
           QStringLiteral("median; the bare loop %1: each a wait for the pty, or for a CPU")
               .arg(median(each(bares, [](const Bare& b) { return b.sleepsPerMb; })), 0, 'f', 0));
    report(flood + QStringLiteral(": resident memory at the end"), double(endResident) / mebibyte,
           QStringLiteral("MB"), Goal::AtMost, memoryGoalMb,
           QStringLiteral("%1 MB before, %2 MB at most")
               .arg(double(idleResident) / mebibyte, 0, 'f', 1)
               .arg(double(memory.highest - lines.size()) / mebibyte, 0, 'f', 1));
    double cpu = 0;
    double checking = 0;
    double time = 0;
    for (const Windowed& w : windows) {
        cpu += w.cpu;
        checking += w.checking;
        time += w.time;
    }
    inform(flood + QStringLiteral(": window thread CPU / flood time"), cpu / std::max(time, 1e-9),
           QStringLiteral("cores"),
           QStringLiteral("%1 s CPU, and %2 s of the bench's check of the lines left out")
               .arg(cpu, 0, 'f', 2)
               .arg(checking, 0, 'f', 2));
    if (session) {
        runFor(300ms);
        const ReaderTold told = consoleChanges(reader.heard());
        const qint64 came = window.console().shown().characters() - charactersBefore;
        report(flood + QStringLiteral(": characters the reader was told of wrongly"),
               double(std::abs(told.characters - came)), QStringLiteral("characters"), Goal::AtMost,
               0,
               QStringLiteral("%1 inserts and %2 removals, each by its length alone, for %3 "
                              "characters more")
                   .arg(told.inserts)
                   .arg(told.removals)
                   .arg(came));
    }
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
                   .arg(file.sameAsConsole ? QStringLiteral("each the same, with its time")
                                           : QStringLiteral("not the same"))
                   .arg(logPath));
        report(flood + QStringLiteral(": lines of the file without their time, or out of order"),
               double(file.malformed + file.timesBack), QStringLiteral("lines"), Goal::AtMost, 0);
    }
    return benchExitCode();
}
