/*
 * Converts between bytes and columns of a line in which TABs have varying width. ColumnMarks
 * supplies a known starting place, and columnAt, indexNearCell and shownCells walk on from it; a
 * mark must lie at or before the place sought, since they only go forward.
 */
#include "terminal/ConsoleLines.h"

#include "terminal/Characters.h"

#include <algorithm>
#include <cstring>

qsizetype columnsAfter(qsizetype column, QByteArrayView content) {
    // Without a TAB every byte is one column, so the length is enough.
    if (!std::memchr(content.data(), '\t', size_t(content.size())))
        return column + content.size();
    for (const char byte : content)
        column = nextColumn(column, byte);
    return column;
}

qsizetype ColumnMarks::extend(qsizetype size, qsizetype column, QByteArrayView piece) {
    // Fills in marks for the part of the line before this piece, where column and byte index are
    // equal: at size 10000 these are 4096 and 8192.
    while (qsizetype(m_columns.size()) < size / stride)
        m_columns.push_back(qsizetype(m_columns.size() + 1) * stride);
    for (const char byte : piece) {
        column = nextColumn(column, byte);
        if (++size % stride == 0)
            m_columns.push_back(column);
    }
    return column;
}

void ColumnMarks::truncate(qsizetype size) {
    if (qsizetype(m_columns.size()) > size / stride)
        m_columns.resize(size_t(size / stride));
}

ColumnMark ColumnMarks::beforeIndex(qsizetype index) const {
    const qsizetype marks = std::min(index / stride, qsizetype(m_columns.size()));
    return marks == 0 ? ColumnMark{} : ColumnMark{marks * stride, m_columns[size_t(marks - 1)]};
}

ColumnMark ColumnMarks::beforeColumn(qsizetype column) const {
    // Columns grow with every byte, so the marks are sorted and can be searched by halves.
    const auto after = std::upper_bound(m_columns.begin(), m_columns.end(), column);
    const qsizetype marks = after - m_columns.begin();
    return marks == 0 ? ColumnMark{} : ColumnMark{marks * stride, m_columns[size_t(marks - 1)]};
}

qsizetype columnAt(QByteArrayView content, ColumnMark from, qsizetype index) {
    return columnsAfter(from.column, content.sliced(from.index, index - from.index));
}

qsizetype indexNearCell(QByteArrayView content, ColumnMark from, qsizetype cell) {
    qsizetype column = from.column;
    for (qsizetype i = from.index; i < content.size(); ++i) {
        const qsizetype next = nextColumn(column, content[i]);
        if (cell < next)
            return 2 * (cell - column) < next - column ? i : i + 1;
        column = next;
    }
    return content.size();
}

QString shownCells(QByteArrayView content, ColumnMark from, qsizetype first, qsizetype end) {
    QString cells;
    cells.reserve(std::max<qsizetype>(0, end - first));
    qsizetype column = from.column;
    for (qsizetype i = from.index; i < content.size() && column < end; ++i) {
        const char byte = content[i];
        const qsizetype next = nextColumn(column, byte);
        // Clips the byte's columns to the range: a TAB from 3 to 8 with `first` at 5 leaves 3
        // spaces, and bytes wholly before `first` give zero or less.
        const qsizetype shown = std::min(next, end) - std::max(column, first);
        if (shown > 0)
            cells.append(byte == '\t' ? QString(shown, u' ')
                                      : QString(shownCharacter(uchar(byte))));
        column = next;
    }
    return cells;
}
