#pragma once

#include "support/ArrivingLines.h"

// Counts the device's lines as they reach the console, also those that the
// scrollback drops later. Every console line must be one whole line of the
// flood: 1 to 80 printable characters. It looks at a few thousand lines a
// turn of the event loop, so that its own work does not hold the window up.
class ConsoleTally final {
public:
    explicit ConsoleTally(ConsoleView& console);

    // Console lines, each of which must be one device line.
    [[nodiscard]] qint64 lines() const { return m_lines; }
    // The device's bytes, CR LF included.
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    // Lines that are not a whole flood line: torn, joined or changed on the way.
    // The first may be the tail of a line whose head was read before the window
    // had the port. Lines the console dropped before they showed count too.
    [[nodiscard]] qint64 malformed() const { return m_malformed + m_arriving.missed(); }
    // The window thread's CPU time that the tally itself took.
    [[nodiscard]] std::chrono::nanoseconds cost() const { return m_arriving.lookingTime(); }

private:
    void look(QByteArrayView line);

    ArrivingLines m_arriving;
    qint64 m_lines = 0;
    qint64 m_bytes = 0;
    qint64 m_malformed = 0;
};
