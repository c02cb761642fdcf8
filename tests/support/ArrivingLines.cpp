/*
 * Walks the console's lines with a cursor, m_next, which starts at last(), so lines already there
 * are left out. A refresh or the zero timer runs the same pass, which hands on lines from the
 * cursor and moves it forward.
 */
#include "ArrivingLines.h"

#include "terminal/widgets/ConsoleView.h"

#include <algorithm>
#include <ctime>

ArrivingLines::ArrivingLines(const ConsoleView& console,
                             std::function<void(qint64, QByteArrayView)> onLine,
                             qint64 linesPerTurn)
    : m_console(console)
    , m_onLine(std::move(onLine))
    , m_next(console.lines().last())
    , m_linesPerTurn(linesPerTurn) {
    m_more.setSingleShot(true);
    connect(&m_more, &QTimer::timeout, this, &ArrivingLines::look);
    connect(&console, &ConsoleView::refreshed, this, &ArrivingLines::look);
}

namespace {
std::chrono::nanoseconds threadTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
} // namespace

void ArrivingLines::look() {
    const auto begin = threadTime();
    const LineStore& lines = m_console.lines();
    if (m_next < lines.first()) {
        m_missed += lines.first() - m_next;
        m_next = lines.first();
    }
    // With 10 lines per turn, m_next at 100 and last() at 135, this pass stops at 110 and the
    // timer brings the other 25 in three more turns.
    const qint64 end =
        m_linesPerTurn > 0 ? std::min(lines.last(), m_next + m_linesPerTurn) : lines.last();
    for (; m_next < end; ++m_next)
        m_onLine(m_next, lines.content(m_next));
    if (m_next < lines.last() && !m_more.isActive())
        m_more.start(0);
    m_lookingTime += threadTime() - begin;
}
