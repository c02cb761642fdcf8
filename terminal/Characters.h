#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Characters are bytes on the line: the character with code n is the byte n.
// These convert at the widgets, and only there.

// What a typed text sends: each character below 256 as its byte, any other
// character (a surrogate pair counting as one) as a single "?".
[[nodiscard]] QByteArray typedBytes(QStringView text);

// How a received line shows in the console, one character per byte. Control
// bytes show as their Unicode control pictures so that they neither break the
// line nor vanish; a CR just before the end shows as nothing, so that lines
// ended with CR LF read normally.
[[nodiscard]] QString shownLine(QByteArrayView line);
