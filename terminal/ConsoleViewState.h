#pragma once

#include "terminal/ShownLines.h"
#include "terminal/TextPosition.h"

#include <QString>

#include <optional>
#include <utility>

class LineStore;

// What the console's view shows, apart from the widget that draws it: the
// form of the lines, the first row in sight, the selection, the walk over the
// rows that lines wrap into and the scroll bar's values. It knows cells and
// rows, never pixels. Rows are named by a TextPosition whose index is a row of
// the line; the selection by positions in the shown lines, so that lines that
// come and go leave it where it is.
class ConsoleViewState final {
public:
    explicit ConsoleViewState(LineStore& lines);

    [[nodiscard]] const LineStore& store() const { return m_lines; }
    [[nodiscard]] ShownLines shown() const { return {m_lines, m_form}; }
    [[nodiscard]] ShownForm form() const { return m_form; }
    // A new form moves positions within lines: the selection goes, the top keeps its line.
    void setForm(ShownForm form);
    // The width in cells, and the rows the view has room for.
    void setSize(qsizetype columns, qint64 rows);
    [[nodiscard]] qint64 rowsInSight() const { return m_rowsInSight; }
    // The cells at the left of every row kept for the line's time.
    [[nodiscard]] qsizetype gutter() const { return m_form.times ? ShownLines::timeColumns : 0; }

    // Rows ------------------------------------------------------------------
    [[nodiscard]] TextPosition top() const { return m_top; }
    [[nodiscard]] TextPosition rowsDown(TextPosition row, qint64 count) const;
    [[nodiscard]] TextPosition rowsUp(TextPosition row, qint64 count) const;
    // The top at which the last row is the last in sight.
    [[nodiscard]] TextPosition endTop() const;
    [[nodiscard]] bool endShown() const { return m_top >= endTop(); }
    void showEnd() { m_top = endTop(); }
    // After the text changed: the top names a row still there.
    void keepTopInText();
    void scrollRows(qint64 rows);
    void scrollPages(qint64 pages) { scrollRows(pages * m_rowsInSight); }
    void scrollToTop() { m_top = {m_lines.first(), 0}; }
    // Brings a position's row into sight, near the middle when it was out of sight.
    void showPosition(TextPosition position);
    [[nodiscard]] TextPosition rowOf(TextPosition position) const;
    // Rows from the top to a row, counted no further than the rows in sight and one.
    [[nodiscard]] qint64 rowsFromTop(TextPosition row) const;

    // The scroll bar counts rows: the most the top can be, and where it is.
    [[nodiscard]] qint64 scrollMaximum() const;
    [[nodiscard]] qint64 scrollValue() const;
    // The top moves from the nearest place it knows: the top, the start or the end.
    void setScrollValue(qint64 value);

    // Cells -----------------------------------------------------------------
    // The cell of a position within its row, the gutter counted.
    [[nodiscard]] qsizetype cellOf(TextPosition position) const;
    // The position nearest a cell, rows counted down (or up) from the top.
    [[nodiscard]] TextPosition positionAt(qint64 rowsDown, qsizetype cell) const;
    // The shown characters of a row, from the body's start: first and end.
    [[nodiscard]] std::pair<qsizetype, qsizetype> bodyCellsOf(TextPosition row) const;
    [[nodiscard]] TextPosition endPosition() const;
    // What a row shows, made for that row alone, in `lines` of this form: on a
    // line's first row its time, when shown, and the cells of the row's body,
    // a TAB as its spaces.
    struct RowText {
        QString time;
        QString cells;
    };
    [[nodiscard]] RowText rowText(const ShownLines& lines, TextPosition row) const;

    // Selection -------------------------------------------------------------
    // From the earlier end to the later; the part of it still held.
    [[nodiscard]] std::optional<std::pair<TextPosition, TextPosition>> selection() const;
    [[nodiscard]] std::optional<TextPosition> anchor() const { return m_anchor; }
    void select(TextPosition from, TextPosition to);
    void clearSelection();
    // The cells of a row that the selection covers, the gutter counted: the
    // first and the end, the same when it covers none. A line end inside the
    // selection takes one cell more.
    [[nodiscard]] std::pair<qsizetype, qsizetype> selectedCells(TextPosition row) const;

private:
    [[nodiscard]] qsizetype wrap() const;
    [[nodiscard]] qint64 rowsBefore(TextPosition row) const;

    LineStore& m_lines;
    ShownForm m_form;
    qsizetype m_columns = 1;
    qint64 m_rowsInSight = 1;
    TextPosition m_top;
    std::optional<TextPosition> m_anchor;
    TextPosition m_head;
};
