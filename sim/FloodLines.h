#pragma once

#include <QByteArray>
#include <QRandomGenerator>

inline constexpr qsizetype floodLineMaxLength = 80;

// Random printable lines of 1 to 80 characters, each ending with CR LF, at
// least `atLeast` bytes in all: what a chatty device sends when flooding.
[[nodiscard]] QByteArray floodLines(QRandomGenerator& random, qsizetype atLeast);
