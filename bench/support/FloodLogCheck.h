#pragma once

#include "support/ArrivingLines.h"

#include "terminal/ShownLines.h"

#include <QString>

class ConsoleView;

// Checks a log written with times against the console it logged: each device
// line of the file must be the console's line in the same place with the
// console's time of it, its date in front, and the times must never go back.
// The console's lines are digested as they arrive, a few at a time, so that a
// flood the scrollback no longer holds can be checked without holding the
// window's loop up.
class FloodLogCheck final {
public:
    explicit FloodLogCheck(const ConsoleView& console);

    struct Result {
        qint64 lines = 0;     // device lines in the file
        qint64 malformed = 0; // lines without a time in front
        qint64 timesBack = 0; // lines whose time is before the line's above
        bool sameAsConsole = false;
        bool readable = false;
    };
    [[nodiscard]] Result check(const QString& path) const;
    // The window thread's time spent digesting the console's lines.
    [[nodiscard]] std::chrono::nanoseconds cost() const { return m_arriving.lookingTime(); }

private:
    qint64 m_consoleLines = 0;
    quint64 m_consoleDigest = 0;
    // The console's lines with their times, as the console shows them.
    ShownLines m_timed;
    qint64 m_firstLine = 0;
    ArrivingLines m_arriving;
};
