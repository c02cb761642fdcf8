#include "image/BitmapText.h"

#include <QtEndian>

namespace {

// Where the fields that fix the layout lie in the file and information headers.
constexpr qsizetype pixelOffsetField = 10;
constexpr qsizetype widthField = 18;
constexpr qsizetype heightField = 22;
constexpr qsizetype bitsPerPixelField = 28;
constexpr qsizetype compressionField = 30;

constexpr quint32 pixelDataOffset = 54;
constexpr quint16 bitsPerPixel = 24;
constexpr quint32 uncompressed = 0;
constexpr int bytesPerPixel = 3;
constexpr int redByte = 2; // each pixel is stored blue, green, red
constexpr qsizetype rowTextLength = bitmapWidth + 2;

template <typename T> [[nodiscard]] T field(QByteArrayView file, qsizetype offset) {
    return qFromLittleEndian<T>(file.data() + offset);
}

[[nodiscard]] bool hasLayout(QByteArrayView file) {
    if (file.size() != bmpFileSize || !file.startsWith("BM"))
        return false;
    const qint32 height = field<qint32>(file, heightField);
    return field<quint32>(file, pixelOffsetField) == pixelDataOffset
           && field<qint32>(file, widthField) == bitmapWidth
           && (height == bitmapHeight || height == -bitmapHeight)
           && field<quint16>(file, bitsPerPixelField) == bitsPerPixel
           && field<quint32>(file, compressionField) == uncompressed;
}

} // namespace

std::optional<QByteArray> bitmapText(QByteArrayView bmpFile) {
    if (!hasLayout(bmpFile))
        return std::nullopt;
    // A positive height stores the bottom row first, a negative one the top row.
    const bool bottomUp = field<qint32>(bmpFile, heightField) > 0;

    // Filled with LF, so that each row needs only its pixels and its CR.
    QByteArray text(bitmapHeight * rowTextLength, '\n');
    for (int row = 0; row < bitmapHeight; ++row) {
        const int storedRow = bottomUp ? bitmapHeight - 1 - row : row;
        const char* red = bmpFile.data() + pixelDataOffset
                          + qsizetype(storedRow) * bitmapWidth * bytesPerPixel + redByte;
        char* out = text.data() + row * rowTextLength;
        for (int column = 0; column < bitmapWidth; ++column, red += bytesPerPixel)
            out[column] = quint8(*red) == 255 ? '1' : '0';
        out[bitmapWidth] = '\r';
    }
    return text;
}
