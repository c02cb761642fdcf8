#pragma once

#include <QByteArrayView>
#include <QString>

// How the console's text falls into lines and columns. CR LF ends a line, as
// does a CR just before it (CR CR LF), a lone CR and a lone LF. TAB moves to
// the next multiple of tabWidth columns; every other byte takes one column.

constexpr qsizetype tabWidth = 8;

struct LineBreak {
    enum class Kind : quint8 {
        None,      // no CR or LF: the line goes on
        Found,     // the line ends at `at`, its end `length` bytes long
        Undecided, // only CRs at the very end, whose meaning waits for the next byte
    };
    Kind kind = Kind::None;
    qsizetype at = 0;
    qsizetype length = 0;

    friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

[[nodiscard]] LineBreak firstLineBreak(QByteArrayView bytes);

// The column after `byte` when it stands at `column`.
[[nodiscard]] constexpr qsizetype nextColumn(qsizetype column, char byte) {
    return byte == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
}

// The column after `content` when it starts at `column`.
[[nodiscard]] qsizetype columnsAfter(qsizetype column, QByteArrayView content);

// The line as its cells show it: one character for each column, a TAB as the
// spaces up to its tab stop.
[[nodiscard]] QString shownCells(QByteArrayView content);
