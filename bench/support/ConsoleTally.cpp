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

ConsoleTally::ConsoleTally(const ConsoleView& console, const QByteArray& flood)
    : m_console(console)
    , m_flood(linesOf(flood))
    , m_arriving(
          console, [this](qint64 number, QByteArrayView line) { look(number, line); }, linesPerTurn)
    , m_nextNumber(console.lines().last()) {}

// A line is compared whole, so that the check costs the window's thread
// little more than reading it.
void ConsoleTally::look(qint64 number, QByteArrayView line) {
    m_bytes += line.size() + 2;
    m_nextNumber = number + 1;
    const bool first = m_lines++ == 0;
    if (line == m_flood[m_next]) {
        note(number, m_next);
        m_next = (m_next + 1) % m_flood.size();
        return;
    }
    m_runEnded = true;
    if (line == m_flood.front()) {
        note(number, 0);
        m_next = 1;
        return;
    }
    note(number, Run::noFloodLine);
    m_runEnded = true;
    if (!first)
        ++m_malformed;
}

// A run goes on while the lines follow each other in the flood and share a time.
void ConsoleTally::note(qint64 number, size_t floodLine) {
    if (!m_keepRuns)
        return;
    const qint64 arrival = m_console.lines().arrival(number);
    if (!m_runEnded && m_runs.back().arrival == arrival)
        return;
    m_runs.push_back({number, floodLine, arrival});
    m_runEnded = false;
}

QByteArrayView ConsoleTally::floodLineAt(const Run& run, qint64 number) const {
    if (run.floodLine == Run::noFloodLine)
        return {};
    return m_flood[(run.floodLine + size_t(number - run.number)) % m_flood.size()];
}
