#pragma once

#include "support/ArrivingLines.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Counts the device's lines as they reach the console, also those that the
// scrollback drops later, and checks each against the flood: a round writes
// the flood's lines from its first, in order, so that every console line
// must be the flood's next line, or its first as a round begins. It looks at
// a few thousand lines a turn of the event loop, so that its own work does
// not hold the window up.
class ConsoleTally final {
public:
    // `flood` is the lines the writer writes, each ended by CR LF; it must
    // outlive the tally.
    ConsoleTally(ConsoleView& console, const QByteArray& flood);

    // Console lines, each of which must be one device line.
    [[nodiscard]] qint64 lines() const { return m_lines; }
    // The device's bytes, CR LF included.
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    // Lines that are not the flood's next: torn, joined, changed or lost on
    // the way. The first may be the tail of a line whose head was read before
    // the window had the port. Lines the console dropped before they showed
    // count too.
    [[nodiscard]] qint64 malformed() const { return m_malformed + m_arriving.missed(); }
    // The window thread's CPU time that the tally itself took.
    [[nodiscard]] std::chrono::nanoseconds cost() const { return m_arriving.lookingTime(); }

private:
    void look(QByteArrayView line);

    std::vector<QByteArrayView> m_flood; // its lines without their CR LF
    size_t m_next = 0;                   // the flood line due next
    ArrivingLines m_arriving;
    qint64 m_lines = 0;
    qint64 m_bytes = 0;
    qint64 m_malformed = 0;
};
