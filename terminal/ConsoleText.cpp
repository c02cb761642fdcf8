/*
 * Turns the lines held into one run of characters and back: text for a range, offsets for
 * positions, words, searches and a saved file. Positions passed in are first brought inside the
 * text by clamped(), so a caller may hold one whose line has since been dropped. The offset
 * functions rest on characters() being the sum of lengthOf() over the lines held. Searching goes
 * through LineMatcher, which picks the plain or the hex search for the form shown.
 */
#include "terminal/ConsoleText.h"

#include "terminal/Characters.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {
// A line already gone becomes the start of the first line, and one past the end becomes the end of
// the last, so the result can be used with every call on `lines`.
TextPosition clamped(const ShownLines& lines, TextPosition position) {
    if (position.line < lines.first())
        return {lines.first(), 0};
    if (position.line > lines.last())
        return {lines.last(), lines.length(lines.last())};
    return {position.line, std::clamp<qsizetype>(position.index, 0, lines.length(position.line))};
}

constexpr std::array<uchar, 256> folded = [] {
    std::array<uchar, 256> fold{};
    for (int code = 0; code < 256; ++code) {
        // Latin-1 capitals lie 0x20 below their small letters, as ASCII ones do; 0xd7 is the
        // multiplication sign and stays as it is.
        const bool upper =
            (code >= 'A' && code <= 'Z') || (code >= 0xc0 && code <= 0xde && code != 0xd7);
        fold[code] = uchar(upper ? code + 0x20 : code);
    }
    return fold;
}();

// The first match in `content` from `start` on; -1 when there is none.
qsizetype matchFrom(QByteArrayView content, QByteArrayView needle, qsizetype start) {
    const auto* bytes = reinterpret_cast<const uchar*>(content.data());
    const auto* wanted = reinterpret_cast<const uchar*>(needle.data());
    // Needs a needle of at least one byte; findText() turns an empty one away before it gets here.
    const uchar head = folded[wanted[0]];
    // Negative when the needle is longer than the line, and the loop then does not run.
    const qsizetype lastStart = content.size() - needle.size();
    for (qsizetype i = start; i <= lastStart; ++i) {
        if (folded[bytes[i]] != head)
            continue;
        qsizetype k = 1;
        while (k < needle.size() && folded[bytes[i + k]] == folded[wanted[k]])
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

// The value of a folded hex digit; -1 for any other character.
int hexValue(uchar folded) {
    if (folded >= '0' && folded <= '9')
        return folded - '0';
    if (folded >= 'a' && folded <= 'f')
        return folded - 'a' + 10;
    return -1;
}

// A line's matches in the shown text: in hex without times, found in the
// bytes; otherwise in the line as shown.
class LineMatcher {
public:
    // Keeps a reference to the lines and a view of the needle, so both must outlive the matcher.
    // Either search gives an index into the shown characters, so callers need not know which one
    // ran.
    LineMatcher(const ShownLines& lines, QByteArrayView needle)
        : m_lines(lines)
        , m_needle(needle)
        , m_inBytes(lines.form() == ShownForm{false, true}) {}

    [[nodiscard]] qsizetype from(qint64 line, qsizetype start) const {
        return m_inBytes ? matchHexFrom(m_lines.store().bytes(line), m_needle, start)
                         : matchFrom(m_lines.line(line), m_needle, start);
    }
    // The last match that starts before `end`.
    [[nodiscard]] qsizetype before(qint64 line, qsizetype end) const {
        qsizetype found = -1;
        // Steps on by one character, not by the needle's length, so overlapping matches count: for
        // "aa" in "aaa" with `end` 2, it finds 0, then 1, and gives 1.
        for (qsizetype at = from(line, 0); at >= 0 && at < end; at = from(line, at + 1))
            found = at;
        return found;
    }

private:
    const ShownLines& m_lines;
    QByteArrayView m_needle;
    bool m_inBytes;
};
} // namespace

qint64 lengthOf(const ShownLines& lines, qint64 line) {
    return lines.length(line) + (lines.ended(line) ? 1 : 0);
}

QString shownText(const ShownLines& lines, TextPosition from, TextPosition to) {
    from = clamped(lines, from);
    to = clamped(lines, to);
    if (to <= from)
        return {};
    // The length is summed first so that the string is allocated once, unfilled. The loop below
    // must write just as many characters: one line end for each line before `to.line`, as
    // lengthOf() counted them.
    qint64 length = 0;
    for (qint64 n = from.line; n < to.line; ++n)
        length += lengthOf(lines, n);
    length += to.index - from.index;
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (qint64 n = from.line; n <= to.line; ++n) {
        const QByteArrayView content = lines.part(n, n == from.line ? from.index : 0,
                                                  n == to.line ? to.index : lines.length(n));
        out = writeShown(content, out);
        if (n < to.line)
            *out++ = u'\n';
    }
    return text;
}

qint64 offsetOf(const ShownLines& lines, TextPosition position) {
    position = clamped(lines, position);
    qint64 offset = 0;
    if (position.line - lines.first() <= lines.last() - position.line) {
        for (qint64 n = lines.first(); n < position.line; ++n)
            offset += lengthOf(lines, n);
        return offset + position.index;
    }
    for (qint64 n = position.line; n <= lines.last(); ++n)
        offset += lengthOf(lines, n);
    return lines.characters() - offset + position.index;
}

TextPosition positionAt(const ShownLines& lines, qint64 offset) {
    offset = std::clamp<qint64>(offset, 0, lines.characters());
    if (offset <= lines.characters() / 2) {
        qint64 n = lines.first();
        while (n < lines.last() && offset >= lengthOf(lines, n)) {
            offset -= lengthOf(lines, n);
            ++n;
        }
        return {n, qsizetype(offset)};
    }
    qint64 after = lines.characters() - offset; // characters after the position
    qint64 n = lines.last();
    while (n > lines.first() && after > lengthOf(lines, n)) {
        after -= lengthOf(lines, n);
        --n;
    }
    return {n, qsizetype(lengthOf(lines, n) - after)};
}

std::pair<qsizetype, qsizetype> wordAround(QByteArrayView content, qsizetype index) {
    if (content.isEmpty())
        return {0, 0};
    // An index at or past the line's end takes the last character.
    index = std::clamp<qsizetype>(index, 0, content.size() - 1);
    const auto kind = [](char byte) {
        // The cast keeps bytes from 0x80 up from reaching isalnum() as negative numbers, which it
        // does not allow.
        const auto code = uchar(byte);
        if (std::isalnum(code) || code == '_' || code >= 0xc0)
            return 0;
        return code == ' ' || code == '\t' ? 1 : 2;
    };
    const int k = kind(content[index]);
    if (k == 2)
        return {index, index + 1};
    qsizetype start = index;
    qsizetype end = index + 1;
    while (start > 0 && kind(content[start - 1]) == k)
        --start;
    while (end < content.size() && kind(content[end]) == k)
        ++end;
    return {start, end};
}

std::optional<TextPosition> findText(const ShownLines& lines, QByteArrayView needle,
                                     TextPosition from, SearchDirection direction) {
    if (needle.isEmpty())
        return std::nullopt;
    from = clamped(lines, from);
    const LineMatcher match(lines, needle);
    if (direction == SearchDirection::Forward) {
        for (qint64 n = from.line; n <= lines.last(); ++n) {
            const qsizetype at = match.from(n, n == from.line ? from.index : 0);
            if (at >= 0)
                return TextPosition{n, at};
        }
        // The wrapped pass takes in the starting line again from its beginning, for matches that
        // lie before `from` on it. A sole match is thus found again each time.
        for (qint64 n = lines.first(); n <= from.line; ++n) {
            const qsizetype at = match.from(n, 0);
            if (at >= 0)
                return TextPosition{n, at};
        }
        return std::nullopt;
    }
    for (qint64 n = from.line; n >= lines.first(); --n) {
        const qsizetype at = match.before(n, n == from.line ? from.index : lines.length(n));
        if (at >= 0)
            return TextPosition{n, at};
    }
    // Ends with the starting line too, now up to its end, for the matches at or after `from`.
    for (qint64 n = lines.last(); n >= from.line; --n) {
        const qsizetype at = match.before(n, lines.length(n));
        if (at >= 0)
            return TextPosition{n, at};
    }
    return std::nullopt;
}

// A flood's scrollback is 125 million hex characters: the spaces in a needle
// fix where its pairs fall, and its first whole pair is a byte to look for
// with memchr; each byte found is checked against the whole needle.
qsizetype matchHexFrom(QByteArrayView bytes, QByteArrayView needle, qsizetype start) {
    const qsizetype length = needle.size();
    const qsizetype total = LineStore::hexColumns(bytes.size());
    const auto wanted = [&](qsizetype k) { return folded[uchar(needle[k])]; };
    const auto matchesAt = [&](qsizetype at) {
        for (qsizetype k = 0; k < length; ++k)
            if (folded[uchar(ShownLines::hexCharacter(bytes, at + k))] != wanted(k))
                return false;
        return true;
    };
    // The place of the needle's first character in a pair and its space: 0, 1 or 2.
    qsizetype phase = -1;
    // Tries the needle at each place in the three-character pattern of digit, digit, space. "1 0D"
    // fails at 0, where its second character would have to be a digit, and fits at 1. A needle
    // that fits nowhere cannot occur in the hex.
    for (qsizetype p = 0; p < 3 && phase < 0; ++p) {
        bool fits = true;
        for (qsizetype k = 0; k < length && fits; ++k)
            fits = (p + k) % 3 == 2 ? wanted(k) == ' ' : hexValue(wanted(k)) >= 0;
        if (fits)
            phase = p;
    }
    if (phase < 0)
        return -1;
    // For "1 0D" the phase is 1, so the first whole pair starts at needle index 2 and the byte to
    // look for is 0x0D.
    const qsizetype pair = (3 - phase) % 3; // the needle's first high digit
    if (length < 2 || pair + 1 >= length) {
        // Too short to hold a whole pair: every place is tried.
        for (qsizetype at = start; at + length <= total; ++at)
            if (matchesAt(at))
                return at;
        return -1;
    }
    const char byte = char(hexValue(wanted(pair)) << 4 | hexValue(wanted(pair + 1)));
    // The first byte whose match would not start before `start`: 3 * i - pair >= start, rounded
    // up. For "1 0D" from 0 that is byte 1, as a match at byte 0 would start at -2.
    for (qsizetype i = std::max<qsizetype>(0, (start + pair + 2) / 3); i < bytes.size(); ++i) {
        const auto* hit =
            static_cast<const char*>(std::memchr(bytes.data() + i, byte, size_t(bytes.size() - i)));
        if (!hit)
            return -1;
        i = hit - bytes.data();
        // From the byte's place back to the needle's start: in "41 0D 0A", byte 1 gives 3 - 2 = 1,
        // the "1" of "41".
        const qsizetype at = 3 * i - pair;
        if (at + length > total)
            return -1;
        if (at >= start && matchesAt(at))
            return at;
    }
    return -1;
}

bool writeShownLines(const ShownLines& lines, QIODevice& device) {
    for (qint64 n = lines.first(); n <= lines.last(); ++n) {
        const QByteArrayView line = lines.line(n);
        // An empty open line comes last and is no line of its own; writing it would add a blank
        // line to the file.
        if (!lines.ended(n) && line.isEmpty())
            break;
        if (device.write(line.data(), line.size()) != line.size() || !device.putChar('\n'))
            return false;
    }
    return true;
}
