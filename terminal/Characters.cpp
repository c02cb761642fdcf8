#include "terminal/Characters.h"

#include <array>

namespace {
constexpr char16_t controlPictures = 0x2400; // U+2400 SYMBOL FOR NULL, then one per C0 code
constexpr char16_t deletePicture = 0x2421;
// ESC's own picture, U+241B, is three letters on a slant that no console font
// size makes readable; ESC shows as the escape key's symbol, which reads at any size.
constexpr uchar escapeCode = 0x1b;
constexpr char16_t escapePicture = 0x238b;
constexpr char16_t replacementCharacter = 0xfffd;
constexpr uchar firstPrintable = 0x20;
constexpr uchar deleteCode = 0x7f;
constexpr uchar firstC1 = 0x80;
constexpr uchar lastC1 = 0x9f;
constexpr uchar softHyphen = 0xad;
constexpr char16_t latin1End = 0x100;

constexpr char16_t shownCode(uchar code) {
    if (code == '\t')
        return u'\t';
    if (code == escapeCode)
        return escapePicture;
    if (code < firstPrintable)
        return char16_t(controlPictures + code);
    if (code == deleteCode)
        return deletePicture;
    if (code >= firstC1 && code <= lastC1)
        return replacementCharacter;
    if (code == softHyphen)
        return u'-';
    return code;
}

// A flood brings megabytes a second through here: one look-up a byte.
constexpr std::array<char16_t, 256> shownCodes = [] {
    std::array<char16_t, 256> codes{};
    for (int code = 0; code < 256; ++code)
        codes[code] = shownCode(uchar(code));
    return codes;
}();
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

QChar shownCharacter(uchar byte) { return QChar(shownCodes[byte]); }

QString shownLine(QByteArrayView line) {
    QString shown(line.size(), Qt::Uninitialized);
    writeShown(line, shown.data());
    return shown;
}

QChar* writeShown(QByteArrayView line, QChar* out) {
    for (const char byte : line)
        *out++ = QChar(shownCodes[uchar(byte)]);
    return out;
}
