// The console's cost per appended line at 10,000 and at 100,000 lines in it, one
// line at a time as a device sends them, each followed by the window's paint;
// and the memory that a line holds. At 100,000 lines the scrollback is full, so
// each append there also drops the oldest line.

#include "support/Figure.h"
#include "support/SimProcess.h"
#include "support/Usage.h"
#include "support/WindowRig.h"

#include "terminal/ConsoleView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

constexpr int smallConsole = 10'000;
constexpr int largeConsole = ConsoleView::scrollbackLines;
constexpr int rounds = 9;
constexpr int linesPerRound = 400;
constexpr double growthGoal = 1.5;

// Lines as a chatty device sends them: 1 to 80 printable characters.
class LineSource {
public:
    QByteArray next() {
        QByteArray line(m_random.bounded(1, 81), Qt::Uninitialized);
        for (char& c : line)
            c = char(m_random.bounded(0x20, 0x7f));
        return line;
    }

private:
    QRandomGenerator m_random{20240607};
};

void fill(ConsoleView& console, LineSource& lines, int count) {
    while (console.blockCount() - 1 < count) {
        console.appendLine(lines.next());
        if (console.blockCount() % 1000 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

struct Cost {
    double append = 0; // microseconds per line: the append alone
    double total = 0;  // and with the paint that follows it
};

double median(std::vector<double> values) {
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

// The median over rounds of one line's cost.
Cost appendCost(ConsoleView& console, LineSource& lines) {
    std::vector<double> appends;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        qint64 appendNs = 0;
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < linesPerRound; ++i) {
            const QByteArray line = lines.next();
            QElapsedTimer append;
            append.start();
            console.appendLine(line);
            appendNs += append.nsecsElapsed();
            QCoreApplication::processEvents();
        }
        appends.push_back(double(appendNs) / 1e3 / linesPerRound);
        totals.push_back(double(total.nsecsElapsed()) / 1e3 / linesPerRound);
    }
    return {median(appends), median(totals)};
}

} // namespace

int main(int argc, char* argv[]) {
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    WindowRig rig;
    if (!rig.isExposed()) {
        std::fprintf(stderr, "bench_console: the window was not shown\n");
        return 2;
    }
    ConsoleView& console = rig.console();
    LineSource lines;

    fill(console, lines, smallConsole);
    const Cost small = appendCost(console, lines);
    const qint64 heapSmall = heapBytesInUse();
    const qint64 residentSmall = residentBytes();
    const int linesSmall = console.blockCount() - 1;

    fill(console, lines, largeConsole);
    const qint64 heapLarge = heapBytesInUse();
    const qint64 residentLarge = residentBytes();
    const int linesLarge = console.blockCount() - 1;
    const Cost large = appendCost(console, lines);

    inform(QStringLiteral("console: append and paint at 10,000 lines"), small.total,
           QStringLiteral("us/line"),
           QStringLiteral("the append alone %1 us").arg(small.append, 0, 'f', 1));
    inform(QStringLiteral("console: append and paint at 100,000 lines"), large.total,
           QStringLiteral("us/line"),
           QStringLiteral("the append alone %1 us; the scrollback is full, so each append "
                          "also drops the oldest line")
               .arg(large.append, 0, 'f', 1));
    report(QStringLiteral("console: cost at 100,000 / at 10,000 lines"), large.total / small.total,
           QStringLiteral("x"), Goal::AtMost, growthGoal,
           QStringLiteral("the append alone %1x").arg(large.append / small.append, 0, 'f', 2));
    const int added = linesLarge - linesSmall;
    inform(QStringLiteral("console: memory per line"),
           double(heapLarge - heapSmall) / std::max(added, 1), QStringLiteral("bytes"),
           QStringLiteral("heap; %1 bytes resident, for lines of 40.5 characters on average")
               .arg(double(residentLarge - residentSmall) / std::max(added, 1), 0, 'f', 0));
    return benchExitCode();
}
