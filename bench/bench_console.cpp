// The console with its scrollback full, in the real window: memory a line on top
// of the idle window, the cost of a line appended at 10,000 and at 1,000,000
// lines, a full repaint, Select All then Copy, and a Find that matches nothing.
// Costs are the window thread's CPU time or the steady clock, as each says.

#include "support/Figure.h"
#include "support/HeapUse.h"
#include "support/PrivateRuntime.h"
#include "support/ReceivedText.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "terminal/ConsoleView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

constexpr int smallConsole = 10'000;
constexpr qint64 fullConsole = ConsoleView::scrollbackLines;
constexpr int rounds = 15;
constexpr int linesPerRound = 200;
constexpr int repaints = 200;
constexpr double growthGoal = 1.5;
constexpr double bytesPerLineGoal = 64;
constexpr double repaintGoalMs = 5;
constexpr double copyGoalMs = 250;
constexpr double findGoalMs = 100;

// Lines as a chatty device sends them: 1 to 80 printable characters, CR LF.
class LineSource {
public:
    QByteArray next() {
        QByteArray line(m_random.bounded(1, 81), Qt::Uninitialized);
        for (char& c : line)
            c = char(m_random.bounded(0x20, 0x7f));
        return line + "\r\n";
    }

private:
    QRandomGenerator m_random{20240607};
};

// Appends `count` lines.
void append(ConsoleView& console, qint64 count, const std::function<QByteArray()>& line) {
    for (qint64 n = 0; n < count; ++n)
        receive(console, line());
    QCoreApplication::processEvents();
}

double median(std::vector<double> values) {
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// One round of lines appended one at a time, each followed by a turn of the
// event loop, as reads come: the window thread's CPU time a line, in microseconds.
double round(ConsoleView& console, LineSource& lines) {
    const auto start = threadCpuTime();
    for (int i = 0; i < linesPerRound; ++i) {
        receive(console, lines.next());
        QCoreApplication::processEvents();
    }
    return (threadCpuTime() - start).count() * 1e6 / linesPerRound;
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

    // Memory: lines of 40 characters, on top of what the idle windows hold.
    const QByteArray forty = QByteArray(40, 'x') + "\r\n";
    const qint64 heapIdle = heapBytesInUse();
    const qint64 residentIdle = residentBytes();
    append(large, fullConsole, [&] { return forty; });
    const double heapPerLine = double(heapBytesInUse() - heapIdle) / double(fullConsole);
    const double residentPerLine = double(residentBytes() - residentIdle) / double(fullConsole);
    // Past the bound each line also drops the oldest; memory stays where it was.
    append(large, fullConsole, [&] { return forty; });
    const double heapPerLineTrimming = double(heapBytesInUse() - heapIdle) / double(fullConsole);

    append(small, smallConsole, [&] { return lines.next(); });
    append(large, fullConsole, [&] { return lines.next(); });

    // The two consoles take turns, round by round, so that whatever the machine
    // does meanwhile weighs on both alike; the ratio is the median of the rounds'.
    std::vector<double> smallCosts, largeCosts, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double smallCost = round(small, lines);
        const double largeCost = round(large, lines);
        smallCosts.push_back(smallCost);
        largeCosts.push_back(largeCost);
        ratios.push_back(largeCost / smallCost);
    }

    std::vector<double> paints;
    for (int i = 0; i < repaints; ++i) {
        QElapsedTimer clock;
        clock.start();
        large.viewport()->repaint();
        paints.push_back(msSince(clock));
    }

    QElapsedTimer copyClock;
    copyClock.start();
    large.selectAll();
    large.copy();
    const double copyMs = msSince(copyClock);
    const qsizetype copied = QGuiApplication::clipboard()->text().size();

    large.findField().setText(QStringLiteral("no such line"));
    QElapsedTimer findClock;
    findClock.start();
    const bool found = large.findNext();
    const double findMs = msSince(findClock);

    report(QStringLiteral("console: memory per line, 40 characters"), heapPerLine,
           QStringLiteral("bytes"), Goal::AtMost, bytesPerLineGoal,
           QStringLiteral("heap over the idle window at %1 lines; %2 once trimming; %3 resident")
               .arg(fullConsole)
               .arg(heapPerLineTrimming, 0, 'f', 1)
               .arg(residentPerLine, 0, 'f', 1));
    inform(QStringLiteral("console: append at 10,000 lines"), median(smallCosts),
           QStringLiteral("us/line"), QStringLiteral("CPU, a turn of the event loop each"));
    inform(QStringLiteral("console: append at 1,000,000 lines"), median(largeCosts),
           QStringLiteral("us/line"),
           QStringLiteral("CPU; the scrollback is full, so each line also drops the oldest"));
    report(QStringLiteral("console: cost at 1,000,000 / at 10,000 lines"), median(ratios),
           QStringLiteral("x"), Goal::AtMost, growthGoal,
           QStringLiteral("median of %1 rounds taken in turn").arg(rounds));
    report(QStringLiteral("console full: repaint, 99th percentile"), percentile(paints, 0.99),
           QStringLiteral("ms"), Goal::AtMost, repaintGoalMs,
           QStringLiteral("median %1 ms of %2, %3 rows in sight")
               .arg(median(paints), 0, 'f', 2)
               .arg(repaints)
               .arg(large.rowsInSight()));
    report(QStringLiteral("console full: Select All then Copy"), copyMs, QStringLiteral("ms"),
           Goal::AtMost, copyGoalMs, QStringLiteral("%1 characters copied").arg(copied));
    report(QStringLiteral("console full: Find with no match"), found ? 1e9 : findMs,
           QStringLiteral("ms"), Goal::AtMost, findGoalMs,
           QStringLiteral("over %1 lines").arg(large.lineCount()));
    return benchExitCode();
}
