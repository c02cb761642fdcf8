#include "ConsoleTally.h"

namespace {
constexpr qsizetype longestLine = 80;

bool isWholeLine(QByteArrayView line) {
    if (line.isEmpty() || line.size() > longestLine)
        return false;
    for (const char c : line) {
        if (c < ' ' || c > '~')
            return false;
    }
    return true;
}
} // namespace

ConsoleTally::ConsoleTally(ConsoleView& console)
    : m_arriving(console, [this](QByteArrayView line) { look(line); }) {
    m_clock.start();
}

double ConsoleTally::span() const {
    return m_firstNs < 0 ? 0.0 : double(m_latestNs - m_firstNs) / 1e9;
}

void ConsoleTally::look(QByteArrayView line) {
    const qint64 now = m_clock.nsecsElapsed();
    if (m_firstNs < 0)
        m_firstNs = now;
    m_latestNs = now;
    m_latestMs = now / 1'000'000;
    m_bytes += line.size() + 2;
    const bool first = m_lines++ == 0;
    if (!isWholeLine(line) && !first)
        ++m_malformed;
}
