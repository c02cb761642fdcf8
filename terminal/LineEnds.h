#pragma once

#include <QByteArrayView>

// The one rule for where a line ends: CR LF, a lone CR and a lone LF each end
// a line, and so does CR CR LF, as one line end. Every other byte is the line's.

inline constexpr char CR = '\r';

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
