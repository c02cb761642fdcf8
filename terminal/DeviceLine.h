#pragma once

#include <QByteArrayView>

// A device line, or a part of one, as the gatherer hands it on. A line comes
// whole, or in parts when it was let go before its end: each part but the last
// has no end, and the next goes on with the same line. Its bytes are the
// gatherer's, valid while it is handed on: a flood brings a hundred lines a
// read, and none is copied on the way.
struct DeviceLine {
    enum class Kind : quint8 {
        Line,    // bytes of a line, and its end when it has come
        MoreEnd, // the rest of the line end of the line before: the LF of a CR LF
    };

    Kind kind = Kind::Line;
    QByteArrayView bytes;   // without the line end
    QByteArrayView end;     // the line end as received; empty when the line goes on
    qsizetype before = 0;   // bytes of the same line handed on in earlier parts
    QByteArrayView earlier; // those bytes, while fewer than the gatherer's fullSize

    [[nodiscard]] bool ended() const { return !end.isEmpty(); }
};
