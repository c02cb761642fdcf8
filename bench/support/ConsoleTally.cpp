#include "ConsoleTally.h"

namespace {
constexpr char16_t crPicture = 0x240d;
constexpr char16_t lfPicture = 0x240a;
constexpr qsizetype longestLine = 80;

bool isWholeLine(QStringView piece) {
    if (piece.isEmpty() || piece.size() > longestLine)
        return false;
    for (const QChar c : piece) {
        if (c.unicode() < u' ' || c.unicode() > u'~')
            return false;
    }
    return true;
}
} // namespace

ConsoleTally::ConsoleTally(ConsoleView& console)
    : m_arriving(console, [this](const QString& shown) { look(shown); }) {
    m_clock.start();
}

double ConsoleTally::span() const {
    return m_firstNs < 0 ? 0.0 : double(m_latestNs - m_firstNs) / 1e9;
}

void ConsoleTally::look(QStringView shown) {
    const qint64 now = m_clock.nsecsElapsed();
    if (m_firstNs < 0)
        m_firstNs = now;
    m_latestNs = now;
    m_latestMs = now / 1'000'000;
    ++m_chunks;
    count(shown);
}

// Each line the console shows must be whole flood lines joined by their CR LF: an
// empty line, or one that begins with the LF of a line end split between two reads,
// is a line changed on the way.
void ConsoleTally::count(QStringView shown) {
    m_bytes += shown.size() + 2;
    constexpr char16_t lineEnd[] = {crPicture, lfPicture};
    for (const QStringView piece : shown.tokenize(QStringView(lineEnd, 2))) {
        const bool first = m_lines++ == 0;
        if (!isWholeLine(piece) && !first)
            ++m_malformed;
    }
}
