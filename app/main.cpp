#include "app/Main.h"
#include "app/ProgramEnd.h"
#include "app/StartOptions.h"
#include "serial/SysfsDeviceLister.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // Read before there is an application, so that --help, --version and a
    // mistake need no display and load no platform plugin.
    DetectCom detectCom(std::make_unique<SysfsDeviceLister>());
    const StartOutcome parsed = parseStart(argumentList(argc, argv), detectCom);
    if (!parsed.choice) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return printProgramMessage(parsed.message, out, err);
    }
    QApplication app(argc, argv);
    // What the user chose is kept in ~/.config/glcdterm/glcdterm.conf.
    QApplication::setOrganizationName(QStringLiteral("glcdterm"));
    QApplication::setApplicationName(QStringLiteral("glcdterm"));
    // The installed menu entry and icon, for the desktop to match the window with.
    QApplication::setDesktopFileName(QStringLiteral("org.glcdterm.glcdterm"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glcdterm.glcdterm")));
    auto window = std::make_unique<Main>(std::move(detectCom));
    window->show();
    window->start(*parsed.choice);
    const int code = QApplication::exec();
    // The window and all it holds go first: the port is closed, nothing is left to write.
    window.reset();
    endNowIfWorkRemains(code);
    return code;
}
