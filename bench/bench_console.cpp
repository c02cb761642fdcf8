// The console with its scrollback full, in the real window: a million lines of
// 80 characters all kept, and the resident memory, Select All then Copy and a
// Find that matches nothing over them; memory a line on top of the idle window,
// the cost of a line appended at 10,000 and at 1,000,000 lines, a full repaint,
// and the copy and the Find again over lines of 1 to 80 characters; then
// Timestamps and Hex switched on and off, a repaint and a Find in hex.
// Costs are the window thread's CPU time or the steady clock, as each says.

#include "support/Figure.h"
#include "support/HeapUse.h"
#include "support/PrivateRuntime.h"
#include "support/ReceivedText.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "sim/FloodLines.h"
#include "terminal/Protocol.h"
#include "terminal/widgets/ConsoleView.h"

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
constexpr qint64 widestFed = fullConsole * 6 / 5;
constexpr qsizetype widestLine = 80;
constexpr double widestResidentGoalMb = 200;
constexpr double widestCopyGoalMs = 400;
constexpr double widestFindGoalMs = 150;
constexpr double switchGoalMs = 50;
constexpr double hexFindGoalMs = 150;

// Lines as a chatty device sends them, the simulator's flood made with a
// seed of its own, handed out one at a time.
class LineSource {
public:
    QByteArray next() {
        if (m_at == m_lines.size()) {
            m_lines = floodLines(m_random, madeAtOnce);
            m_at = 0;
        }
        const qsizetype end = m_lines.indexOf('\n', m_at) + 1;
        const QByteArray line = m_lines.sliced(m_at, end - m_at);
        m_at = end;
        return line;
    }

private:
    static constexpr qsizetype madeAtOnce = 1024 * 1024;
    QRandomGenerator m_random{20240607};
    QByteArray m_lines;
    qsizetype m_at = 0;
};

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Line `n` of 80 characters: its number, then dots.
QByteArray widest(qint64 n) {
    const QByteArray line = "line " + QByteArray::number(n) + ' ';
    return line.leftJustified(widestLine, '.') + "\r\n";
}

struct CopyAndFind {
    double copyMs = 0;
    qsizetype copied = 0;
    double findMs = 0;
};

// Select All then Copy, to the clipboard; then a Find of a text in no line.
CopyAndFind copyAndFind(ConsoleView& console) {
    QElapsedTimer copyClock;
    copyClock.start();
    console.selectAll();
    console.copy();
    const double copyMs = msSince(copyClock);
    const qsizetype copied = QGuiApplication::clipboard()->text().size();
    QGuiApplication::clipboard()->clear();
    console.findField().setText(QStringLiteral("no such line"));
    QElapsedTimer findClock;
    findClock.start();
    const bool found = console.findNext();
    return {copyMs, copied, found ? 1e9 : msSince(findClock)};
}

// Appends `count` lines.
void append(ConsoleView& console, qint64 count, const std::function<QByteArray()>& line) {
    for (qint64 n = 0; n < count; ++n)
        receive(console, line());
    QCoreApplication::processEvents();
}

// A switch of the form as the context menu makes it, and the repaint that shows it.
double switchTo(ConsoleView& console, ShownForm form) {
    QElapsedTimer clock;
    clock.start();
    console.showForm(form);
    console.viewport()->repaint();
    return msSince(clock);
}

std::vector<double> repaintTimes(ConsoleView& console) {
    std::vector<double> paints;
    for (int i = 0; i < repaints; ++i) {
        QElapsedTimer clock;
        clock.start();
        console.viewport()->repaint();
        paints.push_back(msSince(clock));
    }
    return paints;
}

// A find of a needle that is nowhere: false and its time, or true when it was found.
std::pair<bool, double> findNothing(ConsoleView& console, const QString& needle) {
    console.findField().setText(needle);
    QElapsedTimer clock;
    clock.start();
    const bool found = console.findNext();
    return {found, msSince(clock)};
}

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

    // A million lines of 80 characters, the last of 1,200,000: all of them kept.
    qint64 fed = 0;
    append(large, widestFed, [&] { return widest(fed++); });
    const qint64 widestResident = residentBytes();
    const qint64 widestKept = lineCount(large);
    const LineStore& held = large.lines();
    const int widestWrong = int(held.bytes(held.first()) != widest(widestFed - widestKept))
                            + int(held.bytes(held.last() - 1) != widest(widestFed - 1));
    const CopyAndFind widestTimes = copyAndFind(large);
    // Only the device empties a console: its screen-clear line.
    receive(large, screenClear.toByteArray() + "\r\n");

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

    const std::vector<double> paints = repaintTimes(large);
    const CopyAndFind fullTimes = copyAndFind(large);
    // Each switch the menu makes, from the text to each form and back, and
    // between the forms; the worst of them.
    std::vector<double> switches;
    for (const ShownForm form : {ShownForm{true, false}, ShownForm{}, ShownForm{false, true},
                                 ShownForm{true, true}, ShownForm{false, true}, ShownForm{}})
        switches.push_back(switchTo(large, form));
    switchTo(large, {false, true});
    const std::vector<double> hexPaints = repaintTimes(large);
    // The lines hold printable characters only: never DEL, 7F.
    const auto [hexFound, hexFindMs] = findNothing(large, QStringLiteral("7F 7F"));
    const qint64 hexRows = large.lines().rows();
    switchTo(large, {});

    report(QStringLiteral("console, 80 characters: lines kept"), double(widestKept),
           QStringLiteral("lines"), Goal::AtLeast, double(fullConsole),
           QStringLiteral("the last of %1 fed").arg(widestFed));
    report(QStringLiteral("console, 80 characters: first, last read back wrong"),
           double(widestWrong), QStringLiteral("lines"), Goal::AtMost, 0);
    report(QStringLiteral("console, 80 characters: resident memory"),
           double(widestResident) / mebibyte, QStringLiteral("MB"), Goal::AtMost,
           widestResidentGoalMb, QStringLiteral("the whole process, two windows"));
    report(QStringLiteral("console, 80 characters: Select All then Copy"), widestTimes.copyMs,
           QStringLiteral("ms"), Goal::AtMost, widestCopyGoalMs,
           QStringLiteral("%1 characters copied").arg(widestTimes.copied));
    report(QStringLiteral("console, 80 characters: Find with no match"), widestTimes.findMs,
           QStringLiteral("ms"), Goal::AtMost, widestFindGoalMs);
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
    report(QStringLiteral("console full: Select All then Copy"), fullTimes.copyMs,
           QStringLiteral("ms"), Goal::AtMost, copyGoalMs,
           QStringLiteral("%1 characters copied").arg(fullTimes.copied));
    report(QStringLiteral("console full: Find with no match"), fullTimes.findMs,
           QStringLiteral("ms"), Goal::AtMost, findGoalMs,
           QStringLiteral("over %1 lines").arg(lineCount(large)));
    report(QStringLiteral("console full: Timestamps or Hex switched, worst"),
           *std::ranges::max_element(switches), QStringLiteral("ms"), Goal::AtMost, switchGoalMs,
           QStringLiteral("%1 switches on and off, each with its repaint; median %2 ms")
               .arg(switches.size())
               .arg(median(switches), 0, 'f', 1));
    report(QStringLiteral("console full, hex: repaint, 99th percentile"),
           percentile(hexPaints, 0.99), QStringLiteral("ms"), Goal::AtMost, repaintGoalMs,
           QStringLiteral("median %1 ms of %2, %3 rows in all")
               .arg(median(hexPaints), 0, 'f', 2)
               .arg(repaints)
               .arg(hexRows));
    report(QStringLiteral("console full, hex: Find with no match"), hexFound ? 1e9 : hexFindMs,
           QStringLiteral("ms"), Goal::AtMost, hexFindGoalMs,
           QStringLiteral("over %1 lines").arg(lineCount(large)));
    return benchExitCode();
}
