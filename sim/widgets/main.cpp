/*
 * Runs the simulator as a program: it parses the options, opens the pty, announces it under a
 * name, attaches the PNG and the window to the simulated device, and then runs the event loop. The
 * order of the locals in main matters, since they are destroyed in reverse: the view goes before
 * the simulator whose image it refers to, and the simulator before the pty it holds by reference.
 */
#include "base/EndingSignals.h"
#include "base/ProgramCommandLine.h"
#include "image/BitmapFile.h"
#include "serial/VirtualPortFolder.h"
#include "sim/ExitCounts.h"
#include "sim/PngRecorder.h"
#include "sim/PortLink.h"
#include "sim/PtyEndpoint.h"
#include "sim/Simulator.h"
#include "sim/widgets/DisplayView.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>

#include <memory>

namespace {

// Returns the exit status for main to return, rather than calling exit(), so that the locals made
// so far are still destroyed.
int fail(const QString& message) {
    QTextStream(stderr) << "glcdterm-sim: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Parsed before any application object exists, because --headless decides which kind is made.
    const auto parsed = parseSimOptions(argumentList(argc, argv));
    if (!parsed.ok()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return printProgramMessage(parsed.failure(), out, err);
    }
    const SimOptions& options = parsed.value();
    // Headless needs no display server at all.
    const auto app = options.headless ? std::make_unique<QCoreApplication>(argc, argv)
                                      : std::make_unique<QApplication>(argc, argv);
    // Ended normally, so that every destructor runs and the port's link is removed.
    const EndingSignals endingSignals;
    QObject::connect(&endingSignals, &EndingSignals::received, app.get(),
                     [](int signal) { QCoreApplication::exit(signalExitCode(signal)); });

    const auto folder = createVirtualPortFolder();
    if (!folder)
        return fail(
            QStringLiteral("cannot use %1 as a private folder").arg(virtualPortFolderPath()));
    const auto made = PtyEndpoint::create();
    if (!made.ok())
        return fail(made.failure());
    PtyEndpoint& pty = *made.value();
    const auto link = PortLink::create(*folder, options.name, pty.slavePath());
    if (!link.ok())
        return fail(link.failure());
    QObject::connect(&pty, &PtyEndpoint::failed, app.get(), [](const QString& reason) {
        QTextStream(stderr) << "glcdterm-sim: " << reason << Qt::endl;
        QCoreApplication::exit(1);
    });

    Simulator simulator(pty, options);
    // Done before the PNG and the window are set up, so that both start with the picture instead
    // of a blank display.
    if (!options.showPath.isEmpty()) {
        const auto picture = readBitmapFile(options.showPath);
        if (!picture.ok())
            return fail(picture.failure().message);
        simulator.show(picture.value());
    }
    std::unique_ptr<PngRecorder> png;
    if (!options.pngPath.isEmpty()) {
        png = std::make_unique<PngRecorder>(options.pngPath, simulator.device().display());
        // Written once before the loop, so that a file that cannot be written ends the program at
        // the start.
        if (!png->write())
            return 1;
        QObject::connect(&simulator, &Simulator::displayChanged, png.get(),
                         &PngRecorder::displayChanged);
    }
    std::unique_ptr<DisplayView> view;
    if (!options.headless) {
        view = std::make_unique<DisplayView>(simulator.device().display());
        view->setWindowTitle(DisplayView::titleFor(options.name));
        view->move(DisplayView::screenPlace(view->screen()->availableGeometry(), view->size()));
        // QWidget::update has several overloads; qOverload picks the one without arguments, to
        // match the signal.
        QObject::connect(&simulator, &Simulator::displayChanged, view.get(),
                         qOverload<>(&QWidget::update));
        view->show();
    }

    // Printed only once the pty and its link exist, and flushed by endl, so a script that waits
    // for this line can open either path.
    QTextStream(stdout) << pty.slavePath() << ' ' << link.value()->path() << Qt::endl;
    const int code = app->exec();
    // Reached after a signal or a port failure too, as both leave through the event loop. It goes
    // to stderr, which keeps stdout to the line with the paths.
    QTextStream(stderr) << exitCountsLine(
        {simulator.device().statistics(), simulator.linesFlooded()})
                        << Qt::endl;
    return code;
}
