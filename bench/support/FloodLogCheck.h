#pragma once

#include "support/ConsoleTally.h"

#include <QString>

class ConsoleView;

// Checks a log written with times against the console it logged: each device
// line of the file must be the console's line in the same place with the
// console's time of it, its date in front, and the times must never go back.
// The console's lines are known from the tally, which finds each to be a
// flood line as it arrives and keeps, for the runs of lines that follow each
// other in the flood and share a time, where each run begins: so that the
// file can be checked after a flood that the scrollback no longer holds, for
// no more work on the window's thread than the tally's own. A time is made
// into text only when the file is checked.
class FloodLogCheck final {
public:
    // From the console's next line on; the tally keeps runs from then on.
    FloodLogCheck(const ConsoleView& console, ConsoleTally& tally);

    struct Result {
        qint64 lines = 0;      // device lines in the file
        qint64 malformed = 0;  // lines without a time in front
        qint64 timesBack = 0;  // lines whose time is before the line's above
        qint64 timesWrong = 0; // lines whose time is not the console's of it
        bool sameAsConsole = false;
        bool readable = false;
    };
    [[nodiscard]] Result check(const QString& path) const;

private:
    const ConsoleTally& m_tally;
    const qint64 m_firstLine;
    const qint64 m_malformedBefore;
};
