#include "ConsoleTally.h"

#include "terminal/ConsoleView.h"

namespace {
constexpr qsizetype longestLine = 80;
// Some 0.1 ms of looking.
constexpr qint64 linesPerTurn = 2000;

// Without a branch a byte, so that the compiler checks many bytes at a time: the
// check runs on the window's thread, a million lines a second.
bool isWholeLine(QByteArrayView line) {
    if (line.isEmpty() || line.size() > longestLine)
        return false;
    bool printable = true;
    for (const char c : line)
        printable &= uchar(c - ' ') <= uchar('~' - ' ');
    return printable;
}
} // namespace

ConsoleTally::ConsoleTally(ConsoleView& console)
    : m_arriving(
        console, [this](QByteArrayView line) { look(line); }, linesPerTurn) {}

void ConsoleTally::look(QByteArrayView line) {
    m_bytes += line.size() + 2;
    const bool first = m_lines++ == 0;
    if (!isWholeLine(line) && !first)
        ++m_malformed;
}
