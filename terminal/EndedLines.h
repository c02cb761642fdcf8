#pragma once

#include "terminal/DeviceLine.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// Offers each device line that has ended, whole and without its line end, to
// a taker (a StepRunner's wait) as soon as its bytes are all known: a line the
// gatherer holds at its CR is offered at once, before the next byte or the
// quiet time tells its end's form. A line is known whole while it stays below
// the gatherer's fullSize; a longer one is offered to no one. The owner feeds
// it what its gatherer does, whatever else it does with the lines.
class EndedLines final {
public:
    // Whether the line is taken.
    using Taker = std::function<bool(QByteArrayView line)>;

    explicit EndedLines(Taker taker)
        : m_taker(std::move(taker)) {}

    // After each read the gatherer took: its `endingLine()`.
    void afterRead(const std::optional<QByteArray>& endingLine);
    // Each line or part the gatherer hands on; whether the line it ends was taken.
    bool handed(const DeviceLine& line);

private:
    Taker m_taker;
    bool m_offeredEarly = false; // the line held at its CR was offered already
    bool m_takenEarly = false;   // and taken
};
