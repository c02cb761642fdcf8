#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// Characters are bytes on the line: the character with code n is the byte n.
// These convert at the widgets, and only there.

// What a typed text sends: each character below 256 as its byte, any other
// character (a surrogate pair counting as one) as a single "?".
[[nodiscard]] QByteArray typedBytes(QStringView text);

// How one received byte shows in the console: one character for every byte,
// so that nothing the device sends vanishes. Control bytes show as their
// Unicode control pictures (ESC as the escape key's symbol), the C1 bytes 0x80 to 0x9F as the
// replacement character and the soft hyphen as a hyphen; TAB stays a TAB, which the console widens
// to the next tab stop.
[[nodiscard]] QChar shownCharacter(uchar byte);

// The shown characters of a line's bytes, one for each byte.
[[nodiscard]] QString shownLine(QByteArrayView line);
// The same, written at `out`; returns the end of what it wrote.
QChar* writeShown(QByteArrayView line, QChar* out);
