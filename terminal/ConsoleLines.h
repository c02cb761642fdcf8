#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

// How the console's lines fall into columns. TAB moves to the next multiple
// of tabWidth columns; every other byte takes one column.

constexpr qsizetype tabWidth = 8;

// The column after `byte` when it stands at `column`.
[[nodiscard]] constexpr qsizetype nextColumn(qsizetype column, char byte) {
    return byte == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
}

// The column after `content` when it starts at `column`.
[[nodiscard]] qsizetype columnsAfter(qsizetype column, QByteArrayView content);

// A place in a line whose column is known: the byte `index` stands at `column`.
struct ColumnMark {
    qsizetype index = 0;
    qsizetype column = 0;

    friend bool operator==(const ColumnMark&, const ColumnMark&) = default;
};

// The columns of a long line with TABs, marked every `stride` bytes, so that
// the cell of a byte, the byte of a cell and the cells of a row are found with
// a walk of at most `stride` bytes from a mark, not from the line's start.
class ColumnMarks final {
public:
    static constexpr qsizetype stride = 4096;

    // Marks `piece`, appended at byte `size` of the line, which stood at `column`
    // there; returns the column after it. Before the first mark made, the line's
    // columns are its bytes.
    qsizetype extend(qsizetype size, qsizetype column, QByteArrayView piece);
    // The line shrank to `size` bytes.
    void truncate(qsizetype size);
    // The last mark at or before byte `index`; the line's start when none.
    [[nodiscard]] ColumnMark beforeIndex(qsizetype index) const;
    // The last mark at or before `column`.
    [[nodiscard]] ColumnMark beforeColumn(qsizetype column) const;

private:
    std::vector<qsizetype> m_columns; // the column at byte (i + 1) * stride
};

// The column of byte `index`, walked from `from`.
[[nodiscard]] qsizetype columnAt(QByteArrayView content, ColumnMark from, qsizetype index);
// The byte boundary nearest to `cell`, walked from `from`.
[[nodiscard]] qsizetype indexNearCell(QByteArrayView content, ColumnMark from, qsizetype cell);
// The shown cells of the columns from `first` up to `end`, walked from `from`.
[[nodiscard]] QString shownCells(QByteArrayView content, ColumnMark from, qsizetype first,
                                 qsizetype end);
