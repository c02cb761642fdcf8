#include "sim/LineRatePacer.h"

#include <algorithm>

LineRatePacer::LineRatePacer(std::chrono::nanoseconds start)
    : m_last(start) {}

qint64 LineRatePacer::allowance(std::chrono::nanoseconds now) {
    constexpr qint64 kFullBurstNanos = kBurstBytes * kScale / kBytesPerSecond + 1;
    const qint64 elapsed = std::clamp<qint64>((now - m_last).count(), 0, kFullBurstNanos);
    m_last = std::max(m_last, now);
    m_credit = std::min(m_credit + elapsed * kBytesPerSecond, kBurstBytes * kScale);
    return m_credit / kScale;
}

void LineRatePacer::consume(qint64 bytes) { m_credit -= bytes * kScale; }
