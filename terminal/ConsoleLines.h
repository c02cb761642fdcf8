#pragma once

#include <QByteArrayView>
#include <QString>

// How the console's lines fall into columns. TAB moves to the next multiple
// of tabWidth columns; every other byte takes one column.

constexpr qsizetype tabWidth = 8;

// The column after `byte` when it stands at `column`.
[[nodiscard]] constexpr qsizetype nextColumn(qsizetype column, char byte) {
    return byte == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
}

// The column after `content` when it starts at `column`.
[[nodiscard]] qsizetype columnsAfter(qsizetype column, QByteArrayView content);

// The line as its cells show it: one character for each column, a TAB as the
// spaces up to its tab stop.
[[nodiscard]] QString shownCells(QByteArrayView content);
