// Times one detection run, as the 100 ms timer makes it, on this machine's own
// devices and on a tree with sixteen ports; fails when a median reaches 1 ms.

#include "support/FakeSysfsTree.h"

#include "support/Figure.h"

#include "serial/PortDetection.h"
#include "serial/SysfsDeviceLister.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int timedRuns = 2000;
constexpr Micros goal{1000.0};

Micros timeRun(DetectCom& probe, QStringList& ListCom) {
    const auto start = Clock::now();
    DetectComPorts(probe, ListCom);
    return Clock::now() - start;
}

void bench(const QString& what, const DeviceFolders& folders) {
    DetectCom probe(std::make_unique<SysfsDeviceLister>(folders));
    QStringList ListCom;
    // The first run also describes every device it numbers: paid once, not every tick.
    const Micros first = timeRun(probe, ListCom);
    std::vector<Micros> times;
    times.reserve(timedRuns);
    for (int i = 0; i < timedRuns; ++i)
        times.push_back(timeRun(probe, ListCom));
    std::ranges::nth_element(times, times.begin() + timedRuns / 2);
    const Micros median = times[timedRuns / 2];
    report(QStringLiteral("detection: one run, median, ") + what, median.count(),
           QStringLiteral("us"), Goal::Below, goal.count(),
           QStringLiteral("ports listed: %1; %2 runs, the first %3 us")
               .arg(ListCom.size())
               .arg(timedRuns)
               .arg(first.count(), 0, 'f', 1));
}

// A busy machine: 32 ttyS of which 4 have a UART, 64 virtual consoles, 12 USB adapters.
void fillSixteenPorts(FakeSysfsTree& tree) {
    for (int i = 0; i < 32; ++i)
        tree.addUart(QStringLiteral("ttyS%1").arg(i), i < 4 ? 4 : 0);
    for (int i = 0; i < 64; ++i)
        tree.addVirtualConsole(QStringLiteral("tty%1").arg(i));
    for (int i = 0; i < 12; ++i)
        tree.plugUsb(QStringLiteral("ttyUSB%1").arg(i),
                     QStringLiteral("usb-FTDI_FT232R_USB_UART_A%1-if00-port0").arg(i),
                     {QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
                      QStringLiteral("A%1").arg(i)});
}

} // namespace

int main() {
    bench(QStringLiteral("this machine"), DeviceFolders{});
    FakeSysfsTree tree;
    fillSixteenPorts(tree);
    bench(QStringLiteral("16 ports"), tree.folders());
    return benchExitCode();
}
