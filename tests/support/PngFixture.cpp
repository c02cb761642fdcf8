#include "PngFixture.h"

#include <QtEndian>

namespace {

// The CRC-32 that each chunk ends with, over its type and data.
quint32 chunkCrc(const QByteArray& typeAndData) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typeAndData) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray typeAndData = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typeAndData + bigEndian(chunkCrc(typeAndData));
}

} // namespace

QByteArray deepPngStart(quint32 width, quint32 height) {
    // 16 bits a channel, RGBA, then the usual compression, filter and no interlace.
    const QByteArray header =
        bigEndian(width) + bigEndian(height) + QByteArray("\x10\x06\x00\x00\x00", 5);
    // A zlib stream's first bytes, and nothing of the pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
           + chunk("IDAT", QByteArray("\x78\x9c", 2));
}
