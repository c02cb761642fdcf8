#include "terminal/Characters.h"

namespace {
constexpr char16_t controlPictures = 0x2400; // U+2400 SYMBOL FOR NULL, then one per C0 code
constexpr char16_t deletePicture = 0x2421;
constexpr uchar firstPrintable = 0x20;
constexpr uchar deleteCode = 0x7f;
constexpr char16_t latin1End = 0x100;
} // namespace

QByteArray typedBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < latin1End) {
            bytes += char(c.unicode());
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes += '?';
    }
    return bytes;
}

QString shownLine(QByteArrayView line) {
    if (line.endsWith('\r'))
        line.chop(1);
    // Written in place: a flood brings megabytes a second through here.
    QString shown(line.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    for (const char byte : line) {
        const auto code = uchar(byte);
        if (code < firstPrintable)
            *out++ = QChar(char16_t(controlPictures + code));
        else if (code == deleteCode)
            *out++ = QChar(deletePicture);
        else
            *out++ = QChar(char16_t(code));
    }
    return shown;
}
