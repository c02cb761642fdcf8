#include "app/Main.h"
#include "serial/SysfsDeviceLister.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Main window(std::make_unique<SysfsDeviceLister>());
    window.show();
    return app.exec();
}
