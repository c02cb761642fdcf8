#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// A command entry holds one line, yet a paste may bring several. Each line
// break in it is held as a visible mark, so that the entry shows the lines
// apart, and SEND sends one command line for each line between the marks.
// Nothing else is a line: no CR or LF ever goes out inside a command.

// Stands for a line break in the entry. It lies outside Latin-1, so as a
// character of its own it could never go to the device.
inline constexpr QChar lineBreakMark{0x23CE}; // ⏎

// The entry's text with each line break (CR LF, a lone CR, a lone LF) made
// one mark; `cursor`, a position in `text`, moves with the text before it.
[[nodiscard]] QString markLineBreaks(QStringView text, int& cursor);

// The command lines that an entry's text stands for, in order: the pieces
// between marks and line breaks, empty ones left out, as an empty entry
// sends nothing.
[[nodiscard]] QStringList commandLines(QStringView text);

// What the entry tells of a text that sends `count` lines; empty for one or none.
[[nodiscard]] QString commandLinesNote(qsizetype count);
