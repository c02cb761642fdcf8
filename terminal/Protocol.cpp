/*
 * Builds two of the outgoing messages as raw bytes; pixel (0, 0) gives 5aa1, then CR.
 */
#include "terminal/Protocol.h"

QByteArray imageStart() {
    return QByteArrayLiteral("30\r");
}

QByteArray pixelCommand(int x, int y) {
    constexpr int coordinateBase = 97;
    QByteArray command("5");
    command.append(char(x + coordinateBase));
    command.append(char(y + coordinateBase));
    command.append("1\r");
    return command;
}
