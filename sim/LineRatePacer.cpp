/*
 * Time passed earns credit up to one burst, and consume() spends it after the caller has taken
 * bytes.
 */
#include "sim/LineRatePacer.h"

#include <algorithm>

LineRatePacer::LineRatePacer(std::chrono::nanoseconds start)
    : m_last(start) {}

qint64 LineRatePacer::allowance(std::chrono::nanoseconds now) {
    // Capping the elapsed time keeps the multiplication below from overflowing after a long pause;
    // the + 1 offsets the division's rounding down.
    constexpr qint64 fullBurstNanos = burstBytes * nanosPerSecond / bytesPerSecond + 1;
    const qint64 elapsed = std::clamp<qint64>((now - m_last).count(), 0, fullBurstNanos);
    m_last = std::max(m_last, now);
    m_credit = std::min(m_credit + elapsed * bytesPerSecond, burstBytes * nanosPerSecond);
    return m_credit / nanosPerSecond;
}

void LineRatePacer::consume(qint64 bytes) { m_credit -= bytes * nanosPerSecond; }
