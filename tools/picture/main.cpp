/*
 * Runs the picture program on the standard streams, with the application object alive throughout.
 */
#include "tools/picture/PictureCommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return pictureProgram(QCoreApplication::arguments(), out, err);
}
