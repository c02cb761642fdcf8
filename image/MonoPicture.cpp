/*
 * Writes the grid of light and dark pixels out as a BMP, and derives everything else from those
 * bytes. image() calls bitmapText(), which calls bmpFile(), so the preview goes through the same
 * text as the upload and cannot drift away from it.
 */
#include "image/MonoPicture.h"

#include "image/BmpLayout.h"
#include "image/PixelWalk.h"

#include <QtEndian>

namespace {

// No row padding is counted: a row of 128 pixels at 3 bytes is 384 bytes, already the multiple of
// four that BMP asks for.
constexpr quint32 pixelBytes = bitmapWidth * bitmapHeight * BmpLayout::bytesPerPixel;
constexpr quint32 pixelsPerMetre = 2835; // 72 dots per inch

// T sets how many bytes are written, so callers name it; offset + sizeof(T) must lie inside the
// file.
template <typename T> void put(QByteArray& file, qsizetype offset, T value) {
    qToLittleEndian<T>(value, file.data() + offset);
}

} // namespace

QByteArray MonoPicture::bmpFile() const {
    QByteArray file(bmpFileSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put<quint32>(file, BmpLayout::fileSizeField, quint32(bmpFileSize));
    put<quint32>(file, BmpLayout::pixelOffsetField, BmpLayout::headersSize);
    put<quint32>(file, BmpLayout::infoHeaderSizeField, BmpLayout::infoHeaderSize);
    put<qint32>(file, BmpLayout::widthField, bitmapWidth);
    // Positive: the bottom row is stored first.
    put<qint32>(file, BmpLayout::heightField, bitmapHeight);
    put<quint16>(file, BmpLayout::planesField, 1);
    put<quint16>(file, BmpLayout::bitsPerPixelField, BmpLayout::bitsPerPixel);
    put<quint32>(file, BmpLayout::compressionField, BmpLayout::uncompressed);
    put<quint32>(file, BmpLayout::pixelBytesField, pixelBytes);
    put<quint32>(file, BmpLayout::horizontalResolutionField, pixelsPerMetre);
    put<quint32>(file, BmpLayout::verticalResolutionField, pixelsPerMetre);
    char* pixel = file.data() + BmpLayout::headersSize;
    for (int storedRow = 0; storedRow < bitmapHeight; ++storedRow) {
        // Stored row 0 takes y = 63 and stored row 63 takes y = 0.
        const int y = bitmapHeight - 1 - storedRow;
        for (int x = 0; x < bitmapWidth; ++x, pixel += BmpLayout::bytesPerPixel) {
            const char value = isDark(x, y) ? char(0) : char(255);
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    }
    return file;
}

// The leading :: is needed: the bare name would find this member, which takes no argument.
QByteArray MonoPicture::bitmapText() const { return ::bitmapText(bmpFile()).value(); }

QImage MonoPicture::image() const { return drawnPicture(bitmapText()); }
