#include "terminal/EndedLines.h"

#include <utility>

void EndedLines::afterRead(const std::optional<QByteArray>& endingLine) {
    if (m_offeredEarly || !endingLine)
        return;
    m_offeredEarly = true;
    m_takenEarly = m_taker(*endingLine);
}

bool EndedLines::handed(const DeviceLine& line) {
    if (line.kind == DeviceLine::Kind::MoreEnd || !line.ended())
        return false;
    // The gatherer hands on the line held at its CR before any other that ends.
    if (std::exchange(m_offeredEarly, false))
        return m_takenEarly;
    if (line.before != line.earlier.size())
        return false;
    if (line.before == 0)
        return m_taker(line.bytes);
    return m_taker(line.earlier.toByteArray().append(line.bytes));
}
