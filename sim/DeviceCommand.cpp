/*
 * Reads one line as the device would and works out the bytes it answers. parseCommand() sorts the
 * line by its length and content, handing pixel lines to parsePixel(), and replyTo() turns the
 * result into an answer for clear requests and unknown lines. Nothing is remembered between lines.
 */
#include "sim/DeviceCommand.h"

namespace {

constexpr char pixelCommand = '5';
constexpr qsizetype pixelCommandLength = 4;
constexpr QByteArrayView screenClear = "\x1b[2J\r";
constexpr QByteArrayView unknownPrefix = "? ";

// The coordinate carried by one raw byte, or -1 when it is off the display.
int coordinate(char byte, int size) {
    // The cast keeps bytes from 128 up positive where char is signed: x = 127 arrives as byte 224,
    // and 224 - 97 gives 127.
    const int value = static_cast<unsigned char>(byte) - coordinateOffset;
    return value >= 0 && value < size ? value : -1;
}

DeviceCommand parsePixel(QByteArrayView line) {
    // The size is tested first, so the indexing here and below stays inside the line.
    if (line.size() != pixelCommandLength || line[3] != '1')
        return {};
    const int x = coordinate(line[1], displayWidth);
    const int y = coordinate(line[2], displayHeight);
    if (x < 0 || y < 0)
        return {};
    return {DeviceCommand::Kind::Pixel, QPoint(x, y), {}};
}

} // namespace

DeviceCommand parseCommand(QByteArrayView line) {
    if (line.isEmpty() || line.size() > maxCommandLength)
        return {};
    if (line == "30")
        return {DeviceCommand::Kind::ImageStart, {}, {}};
    if (line == "0")
        return {DeviceCommand::Kind::ClearRequest, {}, {}};
    // Comes after the empty-line test, since front() needs at least one byte.
    if (line.front() == pixelCommand)
        return parsePixel(line);
    return {DeviceCommand::Kind::Unknown, {}, line.toByteArray()};
}

QByteArray replyTo(const DeviceCommand& command) {
    switch (command.kind) {
    case DeviceCommand::Kind::ClearRequest:
        return screenClear.toByteArray();
    case DeviceCommand::Kind::Unknown:
        return unknownPrefix.toByteArray() + command.line + '\r';
    case DeviceCommand::Kind::ImageStart:
    case DeviceCommand::Kind::Pixel:
    case DeviceCommand::Kind::Ignored:
        break;
    }
    return {};
}
