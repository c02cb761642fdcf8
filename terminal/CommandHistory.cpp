/*
 * Walks the sent lines by an index, m_place, which older and newer move through stepTo. add resets
 * the index and drops the edits, whose keys are places in the list and would fit other lines once
 * it has changed.
 */
#include "terminal/CommandHistory.h"

void CommandHistory::add(const QString& line) {
    if (!line.isEmpty() && (m_lines.isEmpty() || m_lines.last() != line)) {
        m_lines.append(line);
        if (m_lines.size() > capacity)
            m_lines.removeFirst();
    }
    m_edits.clear();
    m_place = m_lines.size();
}

std::optional<QString> CommandHistory::older(const QString& current) {
    if (m_place == 0)
        return std::nullopt;
    return stepTo(m_place - 1, current);
}

std::optional<QString> CommandHistory::newer(const QString& current) {
    if (m_place == m_lines.size())
        return std::nullopt;
    return stepTo(m_place + 1, current);
}

std::optional<QString> CommandHistory::stepTo(qsizetype place, const QString& current) {
    m_edits.insert(m_place, current);
    m_place = place;
    // A text left here earlier in the walk wins over the stored line.
    if (const auto edited = m_edits.constFind(place); edited != m_edits.cend())
        return *edited;
    return place < m_lines.size() ? m_lines[place] : QString();
}
