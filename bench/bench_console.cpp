// The console's cost per appended line at 10,000 and at 100,000 lines in it, one
// line at a time as a device sends them, each followed by the window's paint;
// and the memory that a line holds. At 100,000 lines the scrollback is full, so
// each append there also drops the oldest line. Costs are the window thread's
// CPU time; a console of each size takes turns, round by round.

#include "support/Figure.h"
#include "support/PrivateRuntime.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "terminal/ConsoleView.h"

#include <QApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

constexpr int smallConsole = 10'000;
constexpr int largeConsole = ConsoleView::scrollbackLines;
constexpr int rounds = 15;
constexpr int linesPerRound = 200;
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

double median(std::vector<double> values) {
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

// One round of lines appended one at a time, each followed by the paint: the
// window thread's CPU time per line, in microseconds, for the appends alone and
// with the paints.
std::pair<double, double> round(ConsoleView& console, LineSource& lines) {
    std::chrono::duration<double> append{};
    const auto roundStart = threadCpuTime();
    for (int i = 0; i < linesPerRound; ++i) {
        const QByteArray line = lines.next();
        const auto appendStart = threadCpuTime();
        console.appendLine(line);
        append += threadCpuTime() - appendStart;
        QCoreApplication::processEvents();
    }
    const auto total = threadCpuTime() - roundStart;
    return {append.count() * 1e6 / linesPerRound, total.count() * 1e6 / linesPerRound};
}

} // namespace

int main(int argc, char* argv[]) {
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    WindowDriver smallWindow;
    WindowDriver largeWindow;
    if (!smallWindow.waitExposed() || !largeWindow.waitExposed()) {
        std::fprintf(stderr, "bench_console: the windows were not shown\n");
        return 2;
    }
    ConsoleView& small = smallWindow.console();
    ConsoleView& large = largeWindow.console();
    LineSource lines;

    fill(small, lines, smallConsole);
    fill(large, lines, smallConsole);
    const qint64 heapSmall = heapBytesInUse();
    const qint64 residentSmall = residentBytes();
    fill(large, lines, largeConsole);
    const qint64 heapLarge = heapBytesInUse();
    const qint64 residentLarge = residentBytes();
    const int added = largeConsole - smallConsole;

    // The two consoles take turns, round by round, so that whatever the machine
    // does meanwhile weighs on both alike; the ratio is the median of the rounds'.
    std::vector<double> smallAppends, smallTotals, largeAppends, largeTotals, ratios, appendRatios;
    for (int i = 0; i < rounds; ++i) {
        const auto [smallAppend, smallTotal] = round(small, lines);
        const auto [largeAppend, largeTotal] = round(large, lines);
        smallAppends.push_back(smallAppend);
        smallTotals.push_back(smallTotal);
        largeAppends.push_back(largeAppend);
        largeTotals.push_back(largeTotal);
        ratios.push_back(largeTotal / smallTotal);
        appendRatios.push_back(largeAppend / smallAppend);
    }

    inform(QStringLiteral("console: append and paint at 10,000 lines"), median(smallTotals),
           QStringLiteral("us/line"),
           QStringLiteral("CPU; the append alone %1 us").arg(median(smallAppends), 0, 'f', 1));
    inform(QStringLiteral("console: append and paint at 100,000 lines"), median(largeTotals),
           QStringLiteral("us/line"),
           QStringLiteral("CPU; the append alone %1 us; the scrollback is full, so each append "
                          "also drops the oldest line")
               .arg(median(largeAppends), 0, 'f', 1));
    report(QStringLiteral("console: cost at 100,000 / at 10,000 lines"), median(ratios),
           QStringLiteral("x"), Goal::AtMost, growthGoal,
           QStringLiteral("median of %1 rounds taken in turn; the append alone %2x")
               .arg(rounds)
               .arg(median(appendRatios), 0, 'f', 2));
    inform(QStringLiteral("console: memory per line"), double(heapLarge - heapSmall) / added,
           QStringLiteral("bytes"),
           QStringLiteral("heap; %1 bytes resident, for lines of 40.5 characters on average")
               .arg(double(residentLarge - residentSmall) / added, 0, 'f', 0));
    return benchExitCode();
}
