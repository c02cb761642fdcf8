#pragma once

#include <QtGlobal>

#include <compare>

// A place in the console's text: a line, by its number in the store, and a
// byte of its content. The number keeps naming the same line as lines come
// and go, so a selection stays where it was.
struct TextPosition {
    qint64 line = 0;
    qsizetype index = 0;

    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};
