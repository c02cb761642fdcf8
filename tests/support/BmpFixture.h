#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// BMP files written byte by byte here, not by Qt, so that the tests fix the layout
// the loader reads.
enum class RowOrder { BottomUp, TopDown };

// An uncompressed BMP of `image` with 24 or 32 bits per pixel.
[[nodiscard]] QByteArray bmpFile(const QImage& image, RowOrder order = RowOrder::BottomUp,
                                 int bitsPerPixel = 24);
[[nodiscard]] QImage filledImage(const QColor& color, int width = 128, int height = 64);
// `file` with `value` written little-endian over `size` bytes at `offset`.
[[nodiscard]] QByteArray patched(QByteArray file, qsizetype offset, quint32 value, int size);
void writeFile(const QString& path, const QByteArray& bytes);
// The bytes Qt writes for `image` in `format` ("PNG", "JPEG", "BMP"), for the
// pictures of other kinds beside the BMPs made here.
[[nodiscard]] QByteArray encodedByQt(const QImage& image, const char* format);
// The whole file; empty when it cannot be read.
[[nodiscard]] QByteArray readFile(const QString& path);

// The bitmap text of a picture in one colour: "1" for white, "0" for black.
[[nodiscard]] QByteArray uniformText(char pixel);
[[nodiscard]] QByteArray withPixel(QByteArray text, qsizetype index, char pixel);
