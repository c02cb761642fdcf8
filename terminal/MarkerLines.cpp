/*
 * Keeps line numbers in ascending order, so old ones drop from the front and binary search works.
 */
#include "terminal/MarkerLines.h"

#include <algorithm>

void MarkerLines::add(qint64 line) { m_lines.push_back(line); }

void MarkerLines::dropBefore(qint64 first) {
    while (!m_lines.empty() && m_lines.front() < first)
        m_lines.pop_front();
}

bool MarkerLines::contains(qint64 line) const { return std::ranges::binary_search(m_lines, line); }
