#include "ConsoleTally.h"

#include "terminal/ConsoleView.h"

namespace {
constexpr qsizetype longestLine = 80;

// Without a branch a byte, so that the compiler checks many bytes at a time: the
// check runs on the window's thread, a million lines a second.
bool isWholeLine(QByteArrayView line) {
    if (line.isEmpty() || line.size() > longestLine)
        return false;
    bool printable = true;
    for (const char c : line)
        printable &= uchar(c - ' ') <= uchar('~' - ' ');
    return printable;
}
} // namespace

// The lines of one catching up of the view are stamped once, after they are counted:
// a clock read a line would cost the window a share of its rate.
ConsoleTally::ConsoleTally(ConsoleView& console)
    : m_arriving(console, [this](QByteArrayView line) { look(line); }) {
    m_clock.start();
    QObject::connect(&console, &ConsoleView::refreshed, &m_arriving, [this] { stamp(); });
}

double ConsoleTally::span() const {
    return m_firstNs < 0 ? 0.0 : double(m_latestNs - m_firstNs) / 1e9;
}

void ConsoleTally::stamp() {
    if (m_lines == m_stampedLines)
        return;
    m_stampedLines = m_lines;
    const qint64 now = m_clock.nsecsElapsed();
    if (m_firstNs < 0)
        m_firstNs = now;
    m_latestNs = now;
    m_latestMs = now / 1'000'000;
}

void ConsoleTally::look(QByteArrayView line) {
    m_bytes += line.size() + 2;
    const bool first = m_lines++ == 0;
    if (!isWholeLine(line) && !first)
        ++m_malformed;
}
