#pragma once

#include "support/ArrivingLines.h"

#include <QString>

#include <vector>

class ConsoleView;

// Checks a log written with times against the console it logged: each device
// line of the file must be the console's line in the same place with the
// console's time of it, its date in front, and the times must never go back.
// The console's lines are digested as they arrive, a few at a time, so that a
// flood the scrollback no longer holds can be checked without holding the
// window's loop up. On the window's thread a line costs only a hash of its
// bytes: its time is kept once for the run of lines that share it, and made
// into text only when the file is checked.
class FloodLogCheck final {
public:
    explicit FloodLogCheck(const ConsoleView& console);

    struct Result {
        qint64 lines = 0;      // device lines in the file
        qint64 malformed = 0;  // lines without a time in front
        qint64 timesBack = 0;  // lines whose time is before the line's above
        qint64 timesWrong = 0; // lines whose time is not the console's of it
        bool sameAsConsole = false;
        bool readable = false;
    };
    [[nodiscard]] Result check(const QString& path) const;
    // The window thread's time spent digesting the console's lines.
    [[nodiscard]] std::chrono::nanoseconds cost() const { return m_arriving.lookingTime(); }

private:
    // From the line of this number on, the console's lines came at `arrival`.
    struct TimeRun {
        qint64 fromLine = 0;
        qint64 arrival = 0;
    };

    const ConsoleView& m_console;
    qint64 m_consoleLines = 0;
    quint64 m_consoleDigest = 0;
    std::vector<TimeRun> m_times;
    qint64 m_firstLine = 0;
    ArrivingLines m_arriving;
};
