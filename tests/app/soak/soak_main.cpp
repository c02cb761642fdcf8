// Soak against the simulated device for as many minutes as given, either of
// the window built in this process and worked by its controls, or of the real
// executable under an X server, worked with xdotool. Prints what it counted and
// the process's figures; fails when a line or a pixel was lost, descriptors
// kept growing or memory kept growing once the console was full.
//
//   glcdterm-soak MINUTES
//   glcdterm-soak --program GLCDTERM MINUTES

#include "ProgramSoak.h"
#include "SoakRun.h"

#include "support/PrivateRuntime.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>

namespace {

// Allowed growth of resident memory's level once the console has reached its bound.
constexpr double residentGrowthAllowed = 0.10;

void print(const SoakFigures& f, QTextStream& out) {
    out << "seconds  descriptors  threads  resident_MiB  console_lines\n";
    for (const auto& s : f.samples)
        out << qSetFieldWidth(7) << s.seconds << qSetFieldWidth(13) << s.descriptors
            << qSetFieldWidth(9) << s.threads << qSetFieldWidth(14) << s.residentKiB / 1024
            << qSetFieldWidth(15) << s.consoleLines << qSetFieldWidth(0) << '\n';
    const auto shown = [](qint64 count) {
        return count < 0 ? QStringLiteral("(not visible from outside)") : QString::number(count);
    };
    out << "command lines sent " << f.linesSent << ", replies shown " << shown(f.linesShown)
        << '\n';
    if (f.commandsSent > 0)
        out << "commands sent " << f.commandsSent << ", counted by the device " << f.commandsCounted
            << '\n';
    out << "floods " << f.floods << ", flood lines shown " << shown(f.floodLinesShown) << '\n'
        << "uploads " << f.uploads << ", pixels sent " << f.pixelsSent << ", pixels wrong "
        << f.pixelsWrong << '\n'
        << "reconnects " << f.reconnects << ", device returns " << f.deviceReturns << '\n'
        << "console full after " << f.secondsAtBound << " s\n";
}

// The rounds' samples, without the one before the first round and the one after the end.
QList<SoakFigures::Sample> rounds(const SoakFigures& f) {
    return f.samples.size() < 3 ? QList<SoakFigures::Sample>{}
                                : f.samples.mid(1, f.samples.size() - 2);
}

// A leak grows with the rounds: the second half of them holds more descriptors
// than the first ever did. Each thread has a descriptor of its own to be woken
// by, and Qt's thread pool may start another thread late, up to its bound;
// those are not counted. Memory may grow until the console is full; after
// that, the later half of the rounds may not hold more than the earlier half
// by more than allowed.
QStringList trends(const SoakFigures& f, bool lastSampleIsARound) {
    QList<SoakFigures::Sample> samples = lastSampleIsARound ? f.samples.mid(1) : rounds(f);
    if (samples.size() < 4)
        return {QStringLiteral("too short for trends: fewer than four rounds")};
    QStringList problems;
    const auto half = samples.size() / 2;
    const auto held = [](const SoakFigures::Sample& s) { return s.descriptors - s.threads; };
    const auto most = [&](auto begin, auto end) {
        return std::max_element(begin, end,
                                [&](const auto& a, const auto& b) { return held(a) < held(b); });
    };
    const auto first = most(samples.begin(), samples.begin() + half);
    const auto second = most(samples.begin() + half, samples.end());
    if (held(*second) > held(*first)) {
        QStringList added = second->descriptorTargets;
        for (const QString& target : first->descriptorTargets)
            added.removeOne(target);
        problems << QStringLiteral(
                        "descriptors besides the threads' grew from at most %1 to %2: %3")
                        .arg(held(*first))
                        .arg(held(*second))
                        .arg(added.join(QStringLiteral(", ")));
    }
    // Memory is held by its level, the median of the samples: a sample can catch
    // the console copying its text as it drops the oldest half, or the allocator
    // keeping a transient peak; a leak raises every sample after it.
    const auto full = std::ranges::find_if(samples, [&](const auto& s) {
        return f.secondsAtBound >= 0 && s.seconds >= f.secondsAtBound;
    });
    const auto sinceFull = std::distance(full, samples.end());
    if (f.secondsAtBound < 0) {
        problems << QStringLiteral("the console never reached its bound: memory once full "
                                   "is not shown flat");
    } else if (sinceFull < 4) {
        problems << QStringLiteral("too short for memory: fewer than four rounds once the "
                                   "console was full");
    } else {
        const auto level = [](auto begin, auto end) {
            QList<qint64> resident;
            for (auto s = begin; s != end; ++s)
                resident << s->residentKiB;
            std::ranges::sort(resident);
            return resident[resident.size() / 2];
        };
        const auto middle = full + sinceFull / 2;
        const qint64 earlier = level(full, middle);
        const qint64 later = level(middle, samples.end());
        if (later > earlier * (1 + residentGrowthAllowed))
            problems << QStringLiteral("resident memory grew from %1 MiB to %2 MiB (medians of "
                                       "the rounds) once the console was full")
                            .arg(earlier / 1024)
                            .arg(later / 1024);
    }
    return problems;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString program;
    if (arguments.size() == 3 && arguments[0] == u"--program") {
        program = arguments[1];
        arguments = arguments.mid(2);
    }
    bool ok = arguments.size() == 1;
    const double minutes = ok ? arguments[0].toDouble(&ok) : 0;
    if (!ok || minutes <= 0) {
        QTextStream(stderr) << "usage: glcdterm-soak [--program GLCDTERM] MINUTES\n";
        return 2;
    }
    // The simulator's port folder and nothing else of the user's.
    const PrivateRuntime work;
    if (!work.isValid())
        return 2;

    const std::chrono::seconds duration(qint64(minutes * 60));
    SoakFigures figures;
    if (program.isEmpty()) {
        SoakRun soak(duration, work.path());
        soak.run();
        figures = soak.figures();
    } else {
        ProgramSoak soak(program, duration, work.path());
        soak.run();
        figures = soak.figures();
    }
    print(figures, out);
    const QStringList problems = figures.problems + trends(figures, !program.isEmpty());
    for (const QString& problem : problems)
        out << "FAIL: " << problem << '\n';
    out << (problems.isEmpty() ? "PASS\n" : "FAIL\n");
    return problems.isEmpty() ? 0 : 1;
}
