/*
 * Makes picture files and bitmap texts as bytes in memory, which a test can alter before it writes
 * them to disk. The BMP is put together field by field, header first and then the padded rows. A
 * failed write ends the program, while a failed read gives empty bytes.
 */
#include "BmpFixture.h"

#include <QBuffer>
#include <QFile>

namespace {

// Lowest byte first: the value 40 over 4 bytes becomes 28 00 00 00 in hex.
void append(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray bmpFile(const QImage& image, RowOrder order, int bitsPerPixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, rounded up to 16.
    const int rowSize = (image.width() * bytesPerPixel + 3) / 4 * 4;
    const quint32 pixelOffset = 14 + 40;
    QByteArray file;
    file.append("BM");
    append(file, pixelOffset + quint32(rowSize * image.height()), 4);
    append(file, 0, 4);
    append(file, pixelOffset, 4);
    append(file, 40, 4);
    append(file, quint32(image.width()), 4);
    // A negative height marks rows stored from the top; 64 rows become -64, written as C0 FF FF
    // FF.
    append(file, quint32(order == RowOrder::TopDown ? -image.height() : image.height()), 4);
    append(file, 1, 2);
    append(file, quint32(bitsPerPixel), 2);
    append(file, 0, 4); // no compression
    append(file, quint32(rowSize * image.height()), 4);
    append(file, 2835, 4); // 72 dots per inch, both ways
    append(file, 2835, 4);
    append(file, 0, 4);
    append(file, 0, 4);
    for (int i = 0; i < image.height(); ++i) {
        const int y = order == RowOrder::TopDown ? i : image.height() - 1 - i;
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            row.append(char(qBlue(pixel)));
            row.append(char(qGreen(pixel)));
            row.append(char(qRed(pixel)));
            if (bytesPerPixel == 4)
                row.append(char(0));
        }
        row.append(QByteArray(rowSize - row.size(), '\0'));
        file.append(row);
    }
    return file;
}

QImage filledImage(const QColor& color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Overwrites in place and never lengthens the file, so offset + size must stay within it. Offset
// 18 is the width in a file from bmpFile().
QByteArray patched(QByteArray file, qsizetype offset, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        file[offset + i] = char((value >> (8 * i)) & 0xff);
    return file;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 64 rows of 128 pixels and a two-byte line end, 8320 bytes in all.
QByteArray uniformText(char pixel) {
    QByteArray row(128, pixel);
    row.append("\r\n");
    return row.repeated(64);
}

// The index counts line ends too: column 5 of row 2, both from 0, is 2 * 130 + 5 = 265.
QByteArray withPixel(QByteArray text, qsizetype index, char pixel) {
    text[index] = pixel;
    return text;
}

QByteArray encodedByQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
