#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QPoint>

// The device's side of the protocol, written apart from terminal/Protocol on
// purpose: the simulator then checks the terminal against the protocol, not
// against the terminal's own constants.
//
// One command line the device has received, without its CR, and what it asks for.
struct DeviceCommand {
    enum class Kind : quint8 {
        ImageStart,   // "30": clear the display
        Pixel,        // "5", x + 97, y + 97, "1": set one pixel
        ClearRequest, // "0": the terminal wants its console emptied
        Unknown,      // any other line: answered with "? " and the line
        Ignored,      // an empty line, a damaged pixel command, a line too long to keep
    };

    Kind kind = Kind::Ignored;
    QPoint pixel;    // for Pixel
    QByteArray line; // for Unknown
};

inline constexpr int displayWidth = 128;
inline constexpr int displayHeight = 64;
inline constexpr char coordinateOffset = 97;
// The longest line the terminal can send; longer lines are ignored.
inline constexpr qsizetype maxCommandLength = 32766;

// Every line that starts with "5" is taken as a pixel command: when it is not
// exactly "5", x + 97, y + 97, "1" with the pixel on the display, it is ignored.
[[nodiscard]] DeviceCommand parseCommand(QByteArrayView line);

// What the device sends back, ending with CR; empty when it sends nothing.
[[nodiscard]] QByteArray replyTo(const DeviceCommand& command);
