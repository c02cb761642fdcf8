#include "app/Main.h"
#include "app/ProgramEnd.h"
#include "serial/SysfsDeviceLister.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The installed menu entry and icon, for the desktop to match the window with.
    QApplication::setDesktopFileName(QStringLiteral("org.glcdterm.glcdterm"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glcdterm.glcdterm")));
    auto window = std::make_unique<Main>(std::make_unique<SysfsDeviceLister>());
    window->show();
    const int code = QApplication::exec();
    // The window and all it holds go first: the port is closed, nothing is left to write.
    window.reset();
    endNowIfWorkRemains(code);
    return code;
}
