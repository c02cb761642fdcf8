/*
 * Works out which rows of wrapped text a view covers, and turns text positions into cells of that
 * grid and back. A change of size or form sets the wrap width in the LineStore, whose row counts
 * then drive the walks up and down that the top, the scroll value and the cell lookups rest on.
 * The top is kept as a line and a row of it, so a scroll value is counted out when asked for. The
 * store is held by reference and must outlive this object; after its text changes, keepTopInText
 * has to run before the top is used again.
 */
#include "terminal/ConsoleViewState.h"

#include "terminal/LineStore.h"

#include <algorithm>
#include <cstdlib>

ConsoleViewState::ConsoleViewState(LineStore& lines)
    : m_lines(lines)
    , m_top{lines.first(), 0} {}

void ConsoleViewState::setForm(ShownForm form) {
    if (form == m_form)
        return;
    // Asked before anything changes, since endTop depends on the row counts of the old wrap. The
    // new form must then be in place before wrap() is called, which reads it for the hex rule and
    // the gutter.
    const bool atEnd = endShown();
    m_form = form;
    m_lines.setHexRows(form.hex);
    m_lines.setWrap(wrap());
    clearSelection();
    // A row number counted under the old wrap means nothing under the new one, so the top goes
    // back to its line's first row.
    m_top.index = 0;
    if (atEnd)
        showEnd();
    else
        keepTopInText();
}

void ConsoleViewState::setSize(qsizetype columns, qint64 rows) {
    const bool atEnd = endShown();
    // At least one column and one row: the wrap is a divisor elsewhere, and endTop steps up by the
    // rows in sight less one.
    m_columns = std::max<qsizetype>(1, columns);
    m_rowsInSight = std::max<qint64>(1, rows);
    if (wrap() != m_lines.wrap())
        m_lines.setWrap(wrap());
    if (atEnd)
        showEnd();
    else
        keepTopInText();
}

// Hex rows hold whole pairs: a row's last space may stand beyond the width.
qsizetype ConsoleViewState::wrap() const {
    const qsizetype room = std::max<qsizetype>(1, m_columns - gutter());
    // A pair takes three cells, its space included. Room for 80 gives 81 / 3 * 3 = 81, so 27 pairs
    // fit with the last space outside; room for 79 gives 78. The floor of 3 keeps one pair a row
    // in the narrowest view.
    return m_form.hex ? std::max<qsizetype>(3, (room + 1) / 3 * 3) : room;
}

TextPosition ConsoleViewState::rowsDown(TextPosition row, qint64 count) const {
    while (count > 0) {
        const qint64 left = m_lines.rows(row.line) - 1 - row.index;
        if (count <= left)
            return {row.line, row.index + qsizetype(count)};
        if (row.line == m_lines.last())
            return {row.line, row.index + qsizetype(left)};
        // Uses up the rows left in this line and the step onto the next. From row 1 of a three-row
        // line, a count of 4 becomes 2 at the next line's row 0. At the last line the walk stops
        // on its last row instead.
        count -= left + 1;
        row = {row.line + 1, 0};
    }
    return row;
}

TextPosition ConsoleViewState::rowsUp(TextPosition row, qint64 count) const {
    while (count > 0) {
        if (count <= row.index)
            return {row.line, row.index - qsizetype(count)};
        if (row.line == m_lines.first())
            return {row.line, 0};
        // The mirror of rowsDown: it lands on the last row of the line before, having spent the
        // rows above and that one step. At the first line held it stops on row 0.
        count -= row.index + 1;
        row = {row.line - 1, m_lines.rows(row.line - 1) - 1};
    }
    return row;
}

TextPosition ConsoleViewState::endTop() const {
    const TextPosition lastRow{m_lines.last(), m_lines.rows(m_lines.last()) - 1};
    return rowsUp(lastRow, m_rowsInSight - 1);
}

void ConsoleViewState::keepTopInText() {
    if (m_top.line < m_lines.first())
        m_top = {m_lines.first(), 0};
    else if (m_top.line > m_lines.last())
        m_top = {m_lines.last(), 0};
    else
        m_top.index = std::min(m_top.index, m_lines.rows(m_top.line) - 1);
}

void ConsoleViewState::scrollRows(qint64 rows) {
    setScrollValue(std::clamp<qint64>(scrollValue() + rows, 0, scrollMaximum()));
}

TextPosition ConsoleViewState::rowOf(TextPosition position) const {
    const ShownLines lines = shown();
    const qsizetype prefix = lines.prefixLength(position.line);
    if (position.index < prefix)
        return {position.line, 0};
    const qsizetype cell = lines.bodyCell(position.line, position.index - prefix);
    // The position after a line's last character can divide into a row that does not exist: at
    // wrap 80, cell 80 gives row 1 even when the line has only row 0. The clamp keeps it on the
    // last row.
    return {position.line, std::min(cell / m_lines.wrap(), m_lines.rows(position.line) - 1)};
}

void ConsoleViewState::showPosition(TextPosition position) {
    const TextPosition row = rowOf(position);
    const TextPosition lastInSight = rowsDown(m_top, m_rowsInSight - 1);
    if (row < m_top || row > lastInSight)
        m_top = std::min(rowsUp(row, m_rowsInSight / 2), endTop());
}

qint64 ConsoleViewState::rowsFromTop(TextPosition row) const {
    qint64 rows = 0;
    // A row above the top gives 0, just as the top itself does. The bound also ends the loop at
    // the end of the text, where rowsDown no longer moves.
    for (TextPosition r = m_top; r < row && rows <= m_rowsInSight; r = rowsDown(r, 1))
        ++rows;
    return rows;
}

// Counted from the nearer end of the text, so that the last lines cost as little as the first.
qint64 ConsoleViewState::rowsBefore(TextPosition row) const {
    qint64 rows = 0;
    if (row.line - m_lines.first() <= m_lines.last() - row.line) {
        for (qint64 n = m_lines.first(); n < row.line; ++n)
            rows += m_lines.rows(n);
        return rows + row.index;
    }
    for (qint64 n = row.line; n <= m_lines.last(); ++n)
        rows += m_lines.rows(n);
    // The rows from this line to the end are taken off the total: with 100 rows in all, 10 of them
    // from this line on, its row 2 has 100 - 10 + 2 = 92 before it.
    return m_lines.rows() - rows + row.index;
}

qint64 ConsoleViewState::scrollMaximum() const {
    return std::max<qint64>(0, m_lines.rows() - m_rowsInSight);
}

qint64 ConsoleViewState::scrollValue() const {
    return endShown() ? scrollMaximum() : rowsBefore(m_top);
}

void ConsoleViewState::setScrollValue(qint64 value) {
    const qint64 most = scrollMaximum();
    if (value >= most) {
        showEnd();
        return;
    }
    if (value <= 0) {
        scrollToTop();
        return;
    }
    const qint64 delta = value - scrollValue();
    // Walks the shortest way. With a maximum of 1000 and the top at 500, a value of 900 is 400
    // away from the top but 100 from the end, so the walk goes up 100 rows from endTop.
    if (std::abs(delta) <= std::min<qint64>(value, most - value))
        m_top = delta > 0 ? rowsDown(m_top, delta) : rowsUp(m_top, -delta);
    else if (value < most - value)
        m_top = rowsDown({m_lines.first(), 0}, value);
    else
        m_top = rowsUp(endTop(), most - value);
}

qsizetype ConsoleViewState::cellOf(TextPosition position) const {
    const ShownLines lines = shown();
    const qsizetype prefix = lines.prefixLength(position.line);
    if (position.index < prefix)
        return position.index;
    const qsizetype cell = lines.bodyCell(position.line, position.index - prefix);
    return gutter() + cell - rowOf(position).index * m_lines.wrap();
}

TextPosition ConsoleViewState::positionAt(qint64 rows, qsizetype cell) const {
    const ShownLines lines = shown();
    const TextPosition row = rows >= 0 ? rowsDown(m_top, rows) : rowsUp(m_top, -rows);
    const qsizetype prefix = lines.prefixLength(row.line);
    const qsizetype start = row.index * m_lines.wrap();
    // The upper bound is one past the last column, so a point right of the text can give the
    // position after the row's last character.
    cell = std::clamp<qsizetype>(cell, 0, gutter() + m_lines.wrap());
    if (cell < gutter() && row.index == 0 && prefix > 0)
        return {row.line, cell};
    // Gutter cells that were not taken as the time count as the row's first body cell; cells past
    // the text fall back to the line's end.
    const qsizetype body =
        std::min(start + std::max<qsizetype>(0, cell - gutter()), lines.bodyColumns(row.line));
    return {row.line, prefix + lines.bodyIndex(row.line, body)};
}

std::pair<qsizetype, qsizetype> ConsoleViewState::bodyCellsOf(TextPosition row) const {
    const qsizetype first = row.index * m_lines.wrap();
    return {first, std::min(first + m_lines.wrap(), shown().bodyColumns(row.line))};
}

ConsoleViewState::RowText ConsoleViewState::rowText(const ShownLines& lines,
                                                    TextPosition row) const {
    RowText text;
    const qsizetype prefix = lines.prefixLength(row.line);
    if (row.index == 0 && prefix > 0)
        text.time = QString::fromLatin1(lines.part(row.line, 0, ShownLines::timeLength));
    const auto [first, end] = bodyCellsOf(row);
    // In hex form a body cell serves directly as an offset into the shown line, past the prefix;
    // otherwise the store makes the cells.
    text.cells = m_form.hex
                     ? QString::fromLatin1(lines.part(row.line, prefix + first, prefix + end))
                     : m_lines.cells(row.line, first, end);
    return text;
}

TextPosition ConsoleViewState::endPosition() const {
    return {m_lines.last(), shown().length(m_lines.last())};
}

std::optional<std::pair<TextPosition, TextPosition>> ConsoleViewState::selection() const {
    if (!m_anchor || *m_anchor == m_head)
        return std::nullopt;
    TextPosition from = std::min(*m_anchor, m_head);
    const TextPosition to = std::max(*m_anchor, m_head);
    if (to.line < m_lines.first())
        return std::nullopt;
    // The start may lie in lines already dropped while the end is still held; the selection then
    // begins at the first line held.
    if (from.line < m_lines.first())
        from = {m_lines.first(), 0};
    return std::pair{from, to};
}

void ConsoleViewState::select(TextPosition from, TextPosition to) {
    m_anchor = from;
    m_head = to;
}

void ConsoleViewState::clearSelection() {
    m_anchor.reset();
    m_head = {};
}

std::pair<qsizetype, qsizetype> ConsoleViewState::selectedCells(TextPosition row) const {
    const auto range = selection();
    const qint64 line = row.line;
    if (!range || line < range->first.line || line > range->second.line)
        return {0, 0};
    const ShownLines lines = shown();
    const qsizetype prefix = lines.prefixLength(line);
    const qsizetype first = bodyCellsOf(row).first;
    const auto cellAt = [&](qsizetype index) {
        // The time stands on a line's first row only, so on later rows a position within it
        // becomes the edge of the body.
        if (index < prefix)
            return row.index == 0 ? index : gutter();
        // An index past the line's length stands for its line end, one cell beyond the text. The
        // clamp then fits it to the row: with wrap 80, no gutter and 100 columns all selected on
        // into the next line, row 0 gives 0 to 80 and row 1 gives 0 to 21, the last cell being the
        // line end.
        const qsizetype body = index > lines.length(line) ? lines.bodyColumns(line) + 1
                                                          : lines.bodyCell(line, index - prefix);
        return gutter() + std::clamp<qsizetype>(body - first, 0, m_lines.wrap());
    };
    const qsizetype from = line == range->first.line ? cellAt(range->first.index) : 0;
    const qsizetype to =
        cellAt(line == range->second.line ? range->second.index : lines.length(line) + 1);
    return {from, to};
}
