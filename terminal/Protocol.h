#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The messages to and from the device, byte for byte. Every outgoing message
// ends with exactly one CR and no LF.

// The device's request to empty the console: a line of exactly these bytes, ended.
inline constexpr QByteArrayView screenClear{"\x1b[2J"};

// A typed command: the text unchanged, then CR.
[[nodiscard]] QByteArray commandLine(QByteArrayView text);
// Asks the device to clear; it answers with the screen-clear line.
[[nodiscard]] QByteArray clearRequest();
// Comes once before the pixel commands of a picture.
[[nodiscard]] QByteArray imageStart();
// Draws the pixel at column x (0 to 127) and row y (0 to 63). The coordinate
// bytes are x + 97 and y + 97, raw: from 31 on they lie above 127.
[[nodiscard]] QByteArray pixelCommand(int x, int y);
