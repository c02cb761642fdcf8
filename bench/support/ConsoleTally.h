#pragma once

#include "support/ArrivingLines.h"

#include <QElapsedTimer>

// Counts the device's lines as they reach the console, also those that the
// scrollback drops later. Each line the console appends holds one received
// chunk; a chunk that held several of the device's lines shows their CR LF
// inside it as control pictures, and each piece must be a whole line of the
// flood: 1 to 80 printable characters.
class ConsoleTally final {
public:
    explicit ConsoleTally(ConsoleView& console);

    [[nodiscard]] qint64 lines() const { return m_lines; }
    // Console lines, each one received chunk.
    [[nodiscard]] qint64 chunks() const { return m_chunks; }
    // The device's bytes, CR LF included.
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    // Pieces that are not a whole flood line: torn or changed on the way. The first
    // may be the tail of a line whose head was read before the window had the port.
    [[nodiscard]] qint64 malformed() const { return m_malformed; }
    // Seconds from the first line to the latest.
    [[nodiscard]] double span() const;
    // Milliseconds since the latest line; since the start when none came.
    [[nodiscard]] qint64 sinceLatest() const { return m_clock.elapsed() - m_latestMs; }

private:
    void look(QStringView shown);
    void count(QStringView shown);

    QElapsedTimer m_clock;
    ArrivingLines m_arriving;
    qint64 m_firstNs = -1;
    qint64 m_latestNs = 0;
    qint64 m_latestMs = 0;
    qint64 m_lines = 0;
    qint64 m_chunks = 0;
    qint64 m_bytes = 0;
    qint64 m_malformed = 0;
};
