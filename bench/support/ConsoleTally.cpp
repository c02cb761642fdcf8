#include "ConsoleTally.h"

#include "terminal/widgets/ConsoleView.h"

namespace {
// Some 0.05 ms of looking.
constexpr qint64 linesPerTurn = 2000;

std::vector<QByteArrayView> linesOf(const QByteArray& flood) {
    std::vector<QByteArrayView> lines;
    for (qsizetype at = 0; at < flood.size();) {
        const qsizetype end = flood.indexOf("\r\n", at);
        lines.push_back(QByteArrayView(flood).sliced(at, end - at));
        at = end + 2;
    }
    return lines;
}
} // namespace

ConsoleTally::ConsoleTally(ConsoleView& console, const QByteArray& flood)
    : m_flood(linesOf(flood))
    , m_arriving(
          console, [this](QByteArrayView line) { look(line); }, linesPerTurn) {}

// A line is compared whole, so that the check costs the window's thread
// little more than reading it.
void ConsoleTally::look(QByteArrayView line) {
    m_bytes += line.size() + 2;
    const bool first = m_lines++ == 0;
    if (line == m_flood[m_next]) {
        m_next = (m_next + 1) % m_flood.size();
        return;
    }
    if (line == m_flood.front()) {
        m_next = 1;
        return;
    }
    if (!first)
        ++m_malformed;
}
