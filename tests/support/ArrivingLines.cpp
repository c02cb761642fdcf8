#include "ArrivingLines.h"

#include "terminal/ConsoleView.h"

ArrivingLines::ArrivingLines(const ConsoleView& console, std::function<void(QByteArrayView)> onLine)
    : m_console(console)
    , m_onLine(std::move(onLine))
    , m_next(console.lines().last()) {
    connect(&console, &ConsoleView::refreshed, this, &ArrivingLines::look);
}

void ArrivingLines::look() {
    const LineStore& lines = m_console.lines();
    if (m_next < lines.first()) {
        m_missed += lines.first() - m_next;
        m_next = lines.first();
    }
    for (; m_next < lines.last(); ++m_next)
        m_onLine(lines.content(m_next));
}
