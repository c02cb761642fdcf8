/*
 * Builds each outgoing command as a byte array of its own, ended by a CR.
 */
#include "terminal/Protocol.h"

#include "terminal/LineEnds.h"

namespace {
constexpr int coordinateBase = 97;
} // namespace

QByteArray commandLine(QByteArrayView text) { return text.toByteArray() + CR; }

QByteArray clearRequest() { return QByteArrayLiteral("0\r"); }

QByteArray imageStart() { return QByteArrayLiteral("30\r"); }

// Neither coordinate is checked here; x 0 and y 1 become the bytes 'a' and 'b'.
QByteArray pixelCommand(int x, int y) {
    QByteArray command;
    command.reserve(5);
    command += '5';
    command += char(x + coordinateBase);
    command += char(y + coordinateBase);
    command += '1';
    command += CR;
    return command;
}
