// SEND IMAGE into the simulator: at the pace of a 115200 8N1 line, against the
// wire's own time for the bytes, and unpaced, for the window's CPU time. The
// upload is over when the device has read its last byte: CLR CONSOLE, clicked
// once the window's upload has ended (SEND IMAGE disabled), asks the device for
// its screen-clear reply, which it sends only after it has read all that came
// first.

#include "support/Figure.h"
#include "support/PrivateRuntime.h"
#include "support/RunUntil.h"
#include "support/SimulatedDevice.h"
#include "support/Usage.h"
#include "support/WindowDriver.h"

#include "support/BmpFixture.h"

#include "terminal/widgets/ConsoleView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr double lineRateBytesPerSecond = 11520;
const QByteArray markLine = QByteArrayLiteral("mark\r");
constexpr qint64 imageStartBytes = 3;
constexpr qint64 pixelCommandBytes = 5;
constexpr qint64 clearRequestBytes = 2;
constexpr double pacedGoal = 1.02;
constexpr double cpuGoalSeconds = 0.25;

struct UploadRun {
    double seconds = 0;
    double endedSeconds = 0; // until the window's upload ended
    double cpuSeconds = 0;
    qint64 pixelsDrawn = 0;
    qint64 bytesRead = 0; // after the click
};

int fail(const char* what) {
    std::fprintf(stderr, "bench_upload: %s\n", what);
    return 2;
}

QImage checkerboard() {
    QImage image = filledImage(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = (y % 2); x < image.width(); x += 2)
            image.setPixelColor(x, y, Qt::black);
    return image;
}

// Puts a reply in the console, so that its emptying can be seen.
bool markConsole(WindowDriver& window) {
    window.typeLine(QString::fromLatin1(markLine.chopped(1)));
    return runUntil([&] { return window.console().lines().characters() > 0; }, 5s);
}

// Loads the BMP file through IMAGE and the file dialog; true once SEND IMAGE is enabled.
bool loadPicture(WindowDriver& window, const QString& path) {
    window.loadPicture(path);
    return runUntil([&] { return window.button(u"SendImg").isEnabled(); }, 5s);
}

// One upload of `picture` to the simulated device `sim`, which counts what it read.
std::optional<UploadRun> upload(WindowDriver& window, SimulatedDevice& sim,
                                const QString& picture) {
    if (!window.connectTo(sim.linkPath()) || !loadPicture(window, picture) || !markConsole(window))
        return std::nullopt;
    QElapsedTimer clock;
    qint64 emptiedNs = -1;
    const ConsoleView& console = window.console();
    const auto watch = QObject::connect(&console, &ConsoleView::refreshed, [&] {
        if (emptiedNs < 0 && console.lines().characters() == 0)
            emptiedNs = clock.nsecsElapsed();
    });
    QPushButton& sendImg = window.button(u"SendImg");
    const auto cpuBefore = processCpuTime();
    clock.start();
    sendImg.click();
    const bool ended = runUntil([&] { return !sendImg.isEnabled(); }, 60s, 1ms);
    const double endedSeconds = double(clock.nsecsElapsed()) / 1e9;
    window.button(u"ClearConsole").click();
    const bool emptied = ended && runUntil([&] { return emptiedNs >= 0; }, 60s);
    const auto cpu = processCpuTime() - cpuBefore;
    QObject::disconnect(watch);
    const auto counts = sim.stop(SIGTERM) ? sim.counts() : std::nullopt;
    if (!emptied || !counts)
        return std::nullopt;
    return UploadRun{double(emptiedNs) / 1e9, endedSeconds, cpu.count(), counts->pixelsSet,
                     counts->bytesRead - markLine.size()};
}

qint64 uploadBytes(qint64 pixels) { return imageStartBytes + pixels * pixelCommandBytes; }

// The device must have drawn every dark pixel and read every byte sent.
bool reportDrawn(const QString& what, const UploadRun& run, qint64 pixels) {
    return report(
        what + QStringLiteral(": pixels the device drew"), double(run.pixelsDrawn),
        QStringLiteral("px"), Goal::AtLeast, double(pixels),
        QStringLiteral("it read %1 bytes after the click; the upload is %2, CLR CONSOLE 2")
            .arg(run.bytesRead)
            .arg(uploadBytes(pixels)));
}

} // namespace

int main(int argc, char* argv[]) {
    PrivateRuntime runtime;
    QApplication app(argc, argv);
    QTemporaryDir pictures;
    if (!runtime.isValid() || !pictures.isValid())
        return fail("no private folders");
    const QString black = pictures.filePath(QStringLiteral("black.bmp"));
    const QString half = pictures.filePath(QStringLiteral("half.bmp"));
    writeFile(black, bmpFile(filledImage(Qt::black)));
    writeFile(half, bmpFile(checkerboard()));
    constexpr qint64 allPixels = 128 * 64;

    WindowDriver window;
    if (!window.waitExposed())
        return fail("the window was not shown");

    {
        SimulatedDevice sim(QStringLiteral("bench-paced"));
        const auto run =
            sim.start({QStringLiteral("--line-rate")}) ? upload(window, sim, black) : std::nullopt;
        if (!run)
            return fail("the paced upload did not complete");
        // Everything the device read after the click went over the wire: the picture and the
        // request.
        const double wire = double(run->bytesRead) / lineRateBytesPerSecond;
        report(QStringLiteral("upload paced: time / wire time"), run->seconds / wire,
               QStringLiteral("x"), Goal::AtMost, pacedGoal,
               QStringLiteral("%1 s for %2 bytes, the wire takes %3 s")
                   .arg(run->seconds, 0, 'f', 3)
                   .arg(run->bytesRead)
                   .arg(wire, 0, 'f', 3));
        // The window's own end, against the wire's time for the picture alone.
        const double pictureWire = double(uploadBytes(allPixels)) / lineRateBytesPerSecond;
        report(QStringLiteral("upload paced: the window's end / wire time"),
               run->endedSeconds / pictureWire, QStringLiteral("x"), Goal::AtMost, pacedGoal,
               QStringLiteral("SEND IMAGE done after %1 s, the wire takes %2 s for the picture")
                   .arg(run->endedSeconds, 0, 'f', 3)
                   .arg(pictureWire, 0, 'f', 3));
        reportDrawn(QStringLiteral("upload paced"), *run, allPixels);
    }
    for (const auto& [what, picture, pixels] :
         {std::tuple{QStringLiteral("upload unpaced, all dark"), black, allPixels},
          std::tuple{QStringLiteral("upload unpaced, half dark"), half, allPixels / 2}}) {
        SimulatedDevice sim(QStringLiteral("bench-unpaced-%1").arg(pixels));
        const auto run = sim.start() ? upload(window, sim, picture) : std::nullopt;
        if (!run)
            return fail("an unpaced upload did not complete");
        report(what + QStringLiteral(": window CPU time"), run->cpuSeconds, QStringLiteral("s"),
               Goal::AtMost, cpuGoalSeconds,
               QStringLiteral("%1 pixel commands in %2 s, %3 times the line rate")
                   .arg(pixels)
                   .arg(run->seconds, 0, 'f', 3)
                   .arg(double(uploadBytes(pixels)) / run->seconds / lineRateBytesPerSecond, 0, 'f',
                        1));
        reportDrawn(what, *run, pixels);
    }
    return benchExitCode();
}
