#include "app/Main.h"
#include "serial/SysfsDeviceLister.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // What the user chose is kept in ~/.config/glcdterm/glcdterm.conf.
    QApplication::setOrganizationName(QStringLiteral("glcdterm"));
    QApplication::setApplicationName(QStringLiteral("glcdterm"));
    // The installed menu entry and icon, for the desktop to match the window with.
    QApplication::setDesktopFileName(QStringLiteral("org.glcdterm.glcdterm"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glcdterm.glcdterm")));
    Main window(std::make_unique<SysfsDeviceLister>());
    window.show();
    return app.exec();
}
