#pragma once

#include "terminal/ShownLines.h"
#include "terminal/TextPosition.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

class QIODevice;

// The console's text as characters: each line's shown characters, and a "\n"
// for each line end. Offsets count those characters from the first line held.
// A position's index counts the line's shown characters, in the form shown.

// The characters of a line in the text: its content, and its line end but for the open line.
[[nodiscard]] qint64 lengthOf(const ShownLines& lines, qint64 line);

// The shown characters from `from` up to `to`, in order.
[[nodiscard]] QString shownText(const ShownLines& lines, TextPosition from, TextPosition to);

// The character offset of a position, and back; counted from the nearer end of
// the text, so that the last lines cost as little as the first.
[[nodiscard]] qint64 offsetOf(const ShownLines& lines, TextPosition position);
[[nodiscard]] TextPosition positionAt(const ShownLines& lines, qint64 offset);

// The word around a byte of a line: letters and digits, or a run of blanks, or
// one other character.
[[nodiscard]] std::pair<qsizetype, qsizetype> wordAround(QByteArrayView content, qsizetype index);

// The first match of `needle` after `from` (or the last before it when going
// back), ignoring case, within a line; the search wraps around the text once.
// The match runs from the position returned for needle's length.
enum class SearchDirection : quint8 { Forward, Backward };
[[nodiscard]] std::optional<TextPosition> findText(const ShownLines& lines, QByteArrayView needle,
                                                   TextPosition from, SearchDirection direction);

// The first match, ignoring case, from `start` on in the hex that shows
// `bytes` ("41 0D 0A"), found in the bytes themselves; -1 when there is none.
[[nodiscard]] qsizetype matchHexFrom(QByteArrayView bytes, QByteArrayView needle, qsizetype start);

// Writes each line once as shown, its bytes as they are, ended by one LF; the
// open line too when it holds anything. False when the device fails.
[[nodiscard]] bool writeShownLines(const ShownLines& lines, QIODevice& device);
