#pragma once

#include "serial/Link.h"

#include <QtGlobal>

#include <chrono>

// Paces reading to the speed of a real serial line: a byte may be taken only
// once the line could have carried it. After idle time at most a small burst is
// taken at once, so that a pause does not let the next bytes through faster than the wire.
class LineRatePacer final {
public:
    // What the terminal's line carries.
    static constexpr qint64 bytesPerSecond = qint64(::bytesPerSecond(deviceLink.line));
    static constexpr qint64 burstBytes = 128;

    explicit LineRatePacer(std::chrono::nanoseconds start);

    // The bytes that may be taken at `now`.
    [[nodiscard]] qint64 allowance(std::chrono::nanoseconds now);
    void consume(qint64 bytes);

private:
    // Credit in bytes times 10^9, so that every nanosecond counts exactly.
    static constexpr qint64 nanosPerSecond = 1'000'000'000;

    std::chrono::nanoseconds m_last;
    qint64 m_credit = 0;
};
