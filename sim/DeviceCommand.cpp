#include "sim/DeviceCommand.h"

namespace {

constexpr char kPixelCommand = '5';
constexpr qsizetype kPixelCommandLength = 4;
constexpr QByteArrayView kScreenClear = "\x1b[2J\r";
constexpr QByteArrayView kUnknownPrefix = "? ";

// The coordinate carried by one raw byte, or -1 when it is off the display.
int coordinate(char byte, int size) {
    const int value = static_cast<unsigned char>(byte) - kCoordinateOffset;
    return value >= 0 && value < size ? value : -1;
}

DeviceCommand parsePixel(QByteArrayView line) {
    if (line.size() != kPixelCommandLength || line[3] != '1')
        return {};
    const int x = coordinate(line[1], kDisplayWidth);
    const int y = coordinate(line[2], kDisplayHeight);
    if (x < 0 || y < 0)
        return {};
    return {DeviceCommand::Kind::Pixel, QPoint(x, y), {}};
}

} // namespace

DeviceCommand parseCommand(QByteArrayView line) {
    if (line.isEmpty() || line.size() > kMaxCommandLength)
        return {};
    if (line == "30")
        return {DeviceCommand::Kind::ImageStart, {}, {}};
    if (line == "0")
        return {DeviceCommand::Kind::ClearRequest, {}, {}};
    if (line.front() == kPixelCommand)
        return parsePixel(line);
    return {DeviceCommand::Kind::Unknown, {}, line.toByteArray()};
}

QByteArray replyTo(const DeviceCommand& command) {
    switch (command.kind) {
    case DeviceCommand::Kind::ClearRequest:
        return kScreenClear.toByteArray();
    case DeviceCommand::Kind::Unknown:
        return kUnknownPrefix.toByteArray() + command.line + '\r';
    case DeviceCommand::Kind::ImageStart:
    case DeviceCommand::Kind::Pixel:
    case DeviceCommand::Kind::Ignored:
        break;
    }
    return {};
}
