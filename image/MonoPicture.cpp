#include "image/MonoPicture.h"

#include <QtEndian>

namespace {

constexpr int bytesPerPixel = 3;
constexpr quint32 headersSize = 54;
constexpr quint32 infoHeaderSize = 40;
constexpr quint32 pixelBytes = bitmapWidth * bitmapHeight * bytesPerPixel;
constexpr quint32 pixelsPerMetre = 2835; // 72 dots per inch

template <typename T> void put(QByteArray& file, qsizetype offset, T value) {
    qToLittleEndian<T>(value, file.data() + offset);
}

} // namespace

QByteArray MonoPicture::bmpFile() const {
    QByteArray file(bmpFileSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put<quint32>(file, 2, quint32(bmpFileSize));
    put<quint32>(file, 10, headersSize);
    put<quint32>(file, 14, infoHeaderSize);
    put<qint32>(file, 18, bitmapWidth);
    put<qint32>(file, 22, bitmapHeight); // positive: the bottom row is stored first
    put<quint16>(file, 26, 1);           // colour planes
    put<quint16>(file, 28, 24);          // bits per pixel
    put<quint32>(file, 30, 0);           // uncompressed
    put<quint32>(file, 34, pixelBytes);
    put<quint32>(file, 38, pixelsPerMetre);
    put<quint32>(file, 42, pixelsPerMetre);
    char* pixel = file.data() + headersSize;
    for (int storedRow = 0; storedRow < bitmapHeight; ++storedRow) {
        const int y = bitmapHeight - 1 - storedRow;
        for (int x = 0; x < bitmapWidth; ++x, pixel += bytesPerPixel) {
            const char value = isDark(x, y) ? char(0) : char(255);
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    }
    return file;
}

QByteArray MonoPicture::bitmapText() const { return ::bitmapText(bmpFile()).value(); }

QImage MonoPicture::image() const {
    QImage image(bitmapWidth, bitmapHeight, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < bitmapHeight; ++y)
        for (int x = 0; x < bitmapWidth; ++x)
            image.setPixel(x, y, isDark(x, y) ? 1 : 0);
    return image;
}
