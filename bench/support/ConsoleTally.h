#pragma once

#include "support/ArrivingLines.h"

#include <QByteArray>
#include <QByteArrayView>

#include <limits>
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
    ConsoleTally(const ConsoleView& console, const QByteArray& flood);

    // Console lines, each of which must be one device line.
    [[nodiscard]] qint64 lines() const { return m_lines; }
    // The number of the console line it looks at next.
    [[nodiscard]] qint64 nextNumber() const { return m_nextNumber; }
    // The device's bytes, CR LF included.
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    // Lines that are not the flood's next: torn, joined, changed or lost on
    // the way. The first may be the tail of a line whose head was read before
    // the window had the port. Lines the console dropped before they showed
    // count too.
    [[nodiscard]] qint64 malformed() const { return m_malformed + m_arriving.missed(); }
    // The window thread's CPU time that the tally itself took.
    [[nodiscard]] std::chrono::nanoseconds cost() const { return m_arriving.lookingTime(); }

    // Which flood line each console line was, and when it came, from a
    // console line on: the lines of a run follow each other in the flood and
    // share a time. A line that is no flood line is a run of its own.
    struct Run {
        static constexpr size_t noFloodLine = std::numeric_limits<size_t>::max();
        qint64 number = 0; // the console line it begins at
        size_t floodLine = noFloodLine;
        qint64 arrival = 0; // ms since 1970 UTC
    };
    // Runs are kept from the next console line the tally looks at on.
    void keepRuns() { m_keepRuns = true; }
    [[nodiscard]] const std::vector<Run>& runs() const { return m_runs; }
    // The flood line a run's line stands for, without its CR LF; empty for no flood line.
    [[nodiscard]] QByteArrayView floodLineAt(const Run& run, qint64 number) const;

private:
    void look(qint64 number, QByteArrayView line);
    void note(qint64 number, size_t floodLine);

    const ConsoleView& m_console;
    std::vector<QByteArrayView> m_flood; // its lines without their CR LF
    size_t m_next = 0;                   // the flood line due next
    ArrivingLines m_arriving;
    qint64 m_lines = 0;
    qint64 m_nextNumber = 0;
    qint64 m_bytes = 0;
    qint64 m_malformed = 0;
    bool m_keepRuns = false;
    bool m_runEnded = true; // the next line begins a run
    std::vector<Run> m_runs;
};
