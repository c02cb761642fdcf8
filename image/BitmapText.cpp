/*
 * Judges a BMP by its headers alone and turns one of the accepted layout into rows of text digits.
 * The layout test stops at the first thing that differs and gives it in words; an empty answer
 * means a match. The conversion runs that test before it touches a pixel, so its loop needs no
 * bounds checks. The check for a cut-short file is separate and works for other BMP layouts too,
 * by comparing the file's length with the pixel end worked out from the header. Nothing is kept
 * between calls.
 */
#include "image/BitmapText.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

// The pixels of a row plus its CR and LF: 130 bytes, so the whole text is 64 * 130 = 8320 bytes.
constexpr qsizetype rowTextLength = bitmapWidth + 2;

// Does no bounds check: callers must first know that `file` holds all the headers. BMP fields are
// little-endian, and the conversion gives the right value on any host.
template <typename T> [[nodiscard]] T field(QByteArrayView file, qsizetype offset) {
    return qFromLittleEndian<T>(file.data() + offset);
}

// What another kind of file is, as far as its first bytes tell.
[[nodiscard]] QString otherKind(QByteArrayView head) {
    // The buffer reads from this copy without owning it, so the copy must be declared first and
    // outlive it.
    QByteArray bytes = head.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return QStringLiteral("it is not a picture");
    return QStringLiteral("it is a %1 picture").arg(QString::fromLatin1(format.toUpper()));
}

[[nodiscard]] QString lengthMismatch(qint64 fileSize, qint64 expected) {
    return QStringLiteral("it is %1 bytes long, not %2").arg(fileSize).arg(expected);
}

// Where the pixels of a BMP end, as its header gives it; nothing when it does not.
[[nodiscard]] std::optional<qint64> pixelsEnd(QByteArrayView head) {
    // The length test must come before the first field is read. An information header shorter than
    // 40 bytes keeps its fields at other offsets, so nothing could be read from it here.
    if (!head.startsWith("BM") || head.size() < BmpLayout::headersSize
        || field<quint32>(head, BmpLayout::infoHeaderSizeField) < BmpLayout::infoHeaderSize)
        return std::nullopt;
    const qint64 offset = field<quint32>(head, BmpLayout::pixelOffsetField);
    const qint64 width = field<qint32>(head, BmpLayout::widthField);
    // Widened before qAbs, since the lowest 32-bit value has no positive counterpart in 32 bits.
    const qint64 height = qAbs(qint64(field<qint32>(head, BmpLayout::heightField)));
    const quint16 bits = field<quint16>(head, BmpLayout::bitsPerPixelField);
    switch (field<quint32>(head, BmpLayout::compressionField)) {
    case BmpLayout::uncompressed:
    case BmpLayout::bitFields:
    case BmpLayout::alphaBitFields: {
        if (width <= 0 || bits == 0 || bits > 32)
            return std::nullopt;
        // Each row is padded to whole 4-byte words.
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        // For 128 pixels of 24 bits, (3072 + 31) / 32 * 4 = 384 bytes a row; 64 rows from offset
        // 54 end at byte 24630.
        return offset + rowBytes * height;
    }
    case BmpLayout::runLength8:
    case BmpLayout::runLength4:
        // Run-length rows have no fixed length, so only the byte count in the header can tell the
        // end; a count of zero tells nothing.
        if (const quint32 pixelBytes = field<quint32>(head, BmpLayout::pixelBytesField))
            return offset + pixelBytes;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

QString layoutMismatch(QByteArrayView head, qint64 fileSize) {
    if (fileSize == 0)
        return QStringLiteral("it is empty");
    if (!head.startsWith("BM"))
        return otherKind(head);
    // Every field read below relies on this test.
    if (head.size() < BmpLayout::headersSize)
        return QStringLiteral("it ends inside its header, at %1 bytes").arg(head.size());
    const quint16 bits = field<quint16>(head, BmpLayout::bitsPerPixelField);
    if (bits != BmpLayout::bitsPerPixel)
        return QStringLiteral("it is %1-bit").arg(bits);
    if (field<quint32>(head, BmpLayout::compressionField) != BmpLayout::uncompressed)
        return QStringLiteral("it is compressed");
    const qint32 width = field<qint32>(head, BmpLayout::widthField);
    const qint32 height = field<qint32>(head, BmpLayout::heightField);
    // A height of -64 is accepted too: it means the same size with the top row stored first.
    if (width != bitmapWidth || (height != bitmapHeight && height != -bitmapHeight))
        return QStringLiteral("it is %1×%2").arg(width).arg(qAbs(qint64(height)));
    const quint32 offset = field<quint32>(head, BmpLayout::pixelOffsetField);
    if (offset != BmpLayout::headersSize)
        return QStringLiteral("its pixels start at byte %1, not %2")
            .arg(offset)
            .arg(BmpLayout::headersSize);
    // Tested last, so a wrong length is reported only for a file whose header is right in all the
    // fields above.
    if (fileSize != bmpFileSize)
        return lengthMismatch(fileSize, bmpFileSize);
    return {};
}

QString bmpCutShort(QByteArrayView head, qint64 fileSize) {
    const auto end = pixelsEnd(head);
    // Bytes after the pixels are no fault here: only a file shorter than the computed end is cut
    // short.
    return end && fileSize < *end ? lengthMismatch(fileSize, *end) : QString();
}

std::optional<QByteArray> bitmapText(QByteArrayView bmpFile) {
    // The cheap tests first: most files fail them, and need no words.
    if (bmpFile.size() != bmpFileSize || !bmpFile.startsWith("BM")
        || !layoutMismatch(bmpFile, bmpFile.size()).isEmpty())
        return std::nullopt;
    // A positive height stores the bottom row first, a negative one the top row.
    const bool bottomUp = field<qint32>(bmpFile, BmpLayout::heightField) > 0;

    // Filled with LF, so that each row needs only its pixels and its CR.
    QByteArray text(bitmapHeight * rowTextLength, '\n');
    for (int row = 0; row < bitmapHeight; ++row) {
        // In a bottom-up file, text row 0 comes from stored row 63 and text row 63 from stored row
        // 0.
        const int storedRow = bottomUp ? bitmapHeight - 1 - row : row;
        // Rows follow each other without padding, because 128 * 3 = 384 is already a multiple of
        // four. The pointer starts at the first pixel's red byte and then steps a whole pixel at a
        // time.
        const char* red = bmpFile.data() + BmpLayout::headersSize
                          + qsizetype(storedRow) * bitmapWidth * BmpLayout::bytesPerPixel
                          + BmpLayout::redByte;
        char* out = text.data() + row * rowTextLength;
        for (int column = 0; column < bitmapWidth; ++column, red += BmpLayout::bytesPerPixel)
            out[column] = quint8(*red) == 255 ? '1' : '0';
        out[bitmapWidth] = '\r';
    }
    return text;
}
