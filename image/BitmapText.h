#pragma once

#include "image/BmpLayout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The one BMP layout taken: 128x64 pixels, 24 bits per pixel, uncompressed,
// the pixels right after the 54-byte headers, rows bottom-up or top-down.
inline constexpr int bitmapWidth = 128;
inline constexpr int bitmapHeight = 64;
inline constexpr qsizetype bmpFileSize =
    BmpLayout::headersSize + bitmapWidth * bitmapHeight * BmpLayout::bytesPerPixel;

// Why a file of `fileSize` bytes that begins with `head` does not have the layout,
// as the end of "is not a 128×64 24-bit BMP: ..."; empty when it has it. Only the
// headers are looked at: a header that claims a huge picture costs nothing.
[[nodiscard]] QString layoutMismatch(QByteArrayView head, qint64 fileSize);

// Why a BMP of any layout whose file of `fileSize` bytes begins with `head` is
// cut short: it ends before the pixels its header gives, in the words of
// layoutMismatch; empty when it holds them, or when its header does not say
// where they end (compressed without their size, or not a BMP Qt knows).
[[nodiscard]] QString bmpCutShort(QByteArrayView head, qint64 fileSize);

// 64 rows of 128 "1" (red byte 255) or "0" (any other red), the top row first,
// each row followed by CR LF; nothing when the file does not have the layout.
[[nodiscard]] std::optional<QByteArray> bitmapText(QByteArrayView bmpFile);
