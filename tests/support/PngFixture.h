#pragma once

#include <QByteArray>

// The start of a PNG of `width`×`height` 16-bit RGBA pixels: its signature, its
// header and a few bytes of data, no more. Its header alone says how large it is.
[[nodiscard]] QByteArray deepPngStart(quint32 width, quint32 height);
