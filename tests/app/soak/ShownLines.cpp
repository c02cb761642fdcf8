/*
 * Collects lines from the newest back to the mark, then reverses them; a mark on the last line
 * gives an empty list, not nothing.
 */
#include "ShownLines.h"

#include "terminal/widgets/ConsoleView.h"

#include <algorithm>

std::optional<QStringList> shownLinesAfter(const ConsoleView& console, const QString& mark) {
    const LineStore& lines = console.lines();
    QStringList after;
    for (qint64 n = lines.last() - 1; n >= lines.first(); --n) {
        QString line = QString::fromLatin1(lines.content(n));
        if (line == mark) {
            std::ranges::reverse(after);
            return after;
        }
        after.append(std::move(line));
    }
    return std::nullopt;
}
