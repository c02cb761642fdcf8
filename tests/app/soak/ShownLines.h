#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <optional>

// The device's lines in one console line: one console line holds all that one
// read of the port brought, the line ends inside it shown as control pictures.
[[nodiscard]] QStringList deviceLines(const QString& shown);

// The device's lines as the console shows them, read from its end back to the
// first line equal to `mark`. The lines after the mark, oldest first; nothing
// when the mark is not in the console.
[[nodiscard]] std::optional<QStringList> shownLinesAfter(const QPlainTextEdit& console,
                                                         const QString& mark);
