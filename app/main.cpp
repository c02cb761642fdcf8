#include "app/Main.h"
#include "app/DisplayOpening.h"
#include "app/ProgramEnd.h"
#include "base/EndingSignals.h"
#include "serial/SysfsDeviceLister.h"
#include "terminal/StartOptions.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

#include <optional>

int main(int argc, char* argv[]) {
    // Read before there is an application, so that --help, --version and a
    // mistake need no display and load no platform plugin.
    DetectCom detectCom(std::make_unique<SysfsDeviceLister>());
    const auto parsed = parseStart(argumentList(argc, argv), detectCom);
    if (!parsed.ok()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return printProgramMessage(parsed.failure(), out, err);
    }
    std::optional<DisplayOpening> opening(std::in_place);
    QApplication app(argc, argv);
    opening.reset();
    QApplication::setApplicationName(QStringLiteral("glcdterm"));
    // The installed menu entry and icon, for the desktop to match the window with.
    QApplication::setDesktopFileName(QStringLiteral("org.glcdterm.glcdterm"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glcdterm.glcdterm")));
    auto window = std::make_unique<Main>(std::move(detectCom));
    // A signal ends the program as Exit does: the port closed, the log written out.
    const EndingSignals endingSignals;
    int endingSignal = 0;
    QObject::connect(&endingSignals, &EndingSignals::received, window.get(), [&](int signal) {
        endingSignal = signal;
        window->close();
        QApplication::exit();
    });
    window->show();
    window->start(parsed.value());
    int code = QApplication::exec();
    // The window and all it holds go first: the port is closed, nothing is left to write.
    window.reset();
    if (endingSignal != 0)
        code = signalExitCode(endingSignal);
    endNowIfWorkRemains(code);
    return code;
}
