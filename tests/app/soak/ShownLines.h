#pragma once

#include <QStringList>

#include <optional>

class ConsoleView;

// The device's lines as the console shows them, read from its end back to the
// first line equal to `mark`. The lines after the mark, oldest first; nothing
// when the mark is not in the console.
[[nodiscard]] std::optional<QStringList> shownLinesAfter(const ConsoleView& console,
                                                         const QString& mark);
