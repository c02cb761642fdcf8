#pragma once

#include <QtGlobal>

// Where the fields of a BMP's two headers lie, and the values of the one
// layout taken, for the code that reads a BMP and the code that writes one.
namespace BmpLayout {

inline constexpr qsizetype fileSizeField = 2;
inline constexpr qsizetype pixelOffsetField = 10;
inline constexpr qsizetype infoHeaderSizeField = 14;
inline constexpr qsizetype widthField = 18;
inline constexpr qsizetype heightField = 22;
inline constexpr qsizetype planesField = 26;
inline constexpr qsizetype bitsPerPixelField = 28;
inline constexpr qsizetype compressionField = 30;
inline constexpr qsizetype pixelBytesField = 34;
inline constexpr qsizetype horizontalResolutionField = 38;
inline constexpr qsizetype verticalResolutionField = 42;

// A 14-byte file header and a 40-byte information header, the pixels right after.
inline constexpr quint32 infoHeaderSize = 40;
inline constexpr quint32 headersSize = 14 + infoHeaderSize;
inline constexpr quint16 bitsPerPixel = 24;
inline constexpr int bytesPerPixel = bitsPerPixel / 8;
inline constexpr quint32 uncompressed = 0;
// The other ways of storing the pixels that a BMP's length can be checked by.
inline constexpr quint32 runLength8 = 1;
inline constexpr quint32 runLength4 = 2;
inline constexpr quint32 bitFields = 3;
inline constexpr quint32 alphaBitFields = 6;
inline constexpr int redByte = 2; // each pixel is stored blue, green, red

} // namespace BmpLayout
