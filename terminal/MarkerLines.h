#pragma once

#include <QtGlobal>

#include <deque>

// Which lines of a console are the program's own marker rows, not the
// device's, by line number. There are few, and lines only come at the end and
// go at the front, so the numbers stay in order.
class MarkerLines final {
public:
    void add(qint64 line);
    // Forgets the lines before `first`, which the console no longer holds.
    void dropBefore(qint64 first);
    [[nodiscard]] bool contains(qint64 line) const;

private:
    std::deque<qint64> m_lines;
};
