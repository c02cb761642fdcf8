/*
 * Cuts ranges of characters out of a line's shown form and works out lengths, cells and totals in
 * that form. part() hands out the store's own bytes when nothing has to be made; otherwise it
 * fills the shared m_buffer, so these const methods still change state. characters() and
 * droppedCharacters() get their totals from the store's counts without making text, and must stay
 * in step with what part() yields.
 */
#include "terminal/ShownLines.h"

#include "terminal/ConsoleLines.h"

#include <algorithm>

namespace {
constexpr char hexDigits[] = "0123456789ABCDEF";
} // namespace

QByteArrayView ShownLines::part(qint64 number, qsizetype from, qsizetype to) const {
    const qsizetype prefix = prefixLength(number);
    const qsizetype length = prefix + bodyLength(number);
    // A range outside the line is cut, not refused: `from` goes into 0..length first, then `to`
    // into from..length, so to - from is never negative.
    from = std::clamp<qsizetype>(from, 0, length);
    to = std::clamp<qsizetype>(to, from, length);
    if (prefix == 0 && !m_form.hex)
        return m_lines.content(number).sliced(from, to - from);
    m_buffer.resize(to - from);
    m_made += to - from;
    char* out = m_buffer.data();
    qsizetype at = from;
    if (at < prefix) {
        char time[timeColumns];
        m_time.writeTime(m_lines.arrival(number), time);
        time[timeLength] = ' ';
        out = std::copy(time + at, time + std::min(to, prefix), out);
        at = std::min(to, prefix);
    }
    const qsizetype body = at - prefix;
    const qsizetype end = to - prefix;
    if (!m_form.hex) {
        const QByteArrayView content = m_lines.content(number).sliced(body, end - body);
        std::copy(content.begin(), content.end(), out);
        return m_buffer;
    }
    // A pair begun before the part, then whole pairs with the space after them,
    // then what is left of the last.
    const QByteArrayView bytes = m_lines.bytes(number);
    qsizetype i = body;
    for (; i < end && i % 3 != 0; ++i)
        *out++ = hexCharacter(bytes, i);
    // The last byte has no space after it, so its pair is left to the loop below: for "41 0D 0A"
    // end is 8, this loop takes i = 0 and 3, and the tail writes 6 and 7.
    for (; i + 3 <= end; i += 3) {
        const auto byte = uchar(bytes[i / 3]);
        *out++ = hexDigits[byte >> 4];
        *out++ = hexDigits[byte & 0xf];
        *out++ = ' ';
    }
    for (; i < end; ++i)
        *out++ = hexCharacter(bytes, i);
    return m_buffer;
}

char ShownLines::hexCharacter(QByteArrayView bytes, qsizetype at) {
    if (at % 3 == 2)
        return ' ';
    const auto byte = uchar(bytes[at / 3]);
    return hexDigits[at % 3 == 0 ? byte >> 4 : byte & 0xf];
}

qint64 ShownLines::characters() const {
    const qint64 lineEnds = m_lines.last() - m_lines.first();
    const qint64 times = m_form.times ? timeColumns * m_lines.arrivedLines() : 0;
    if (!m_form.hex)
        return m_lines.characters() + times;
    // A line of n bytes, n at least 1, shows 3n - 1 characters. "A\r\n" followed by an empty last
    // line gives 3 * 3 - 1, plus 1 for the line end: 9.
    return 3 * m_lines.size() - m_lines.arrivedLines() + lineEnds + times;
}

qint64 ShownLines::droppedCharacters() const {
    const qint64 times = m_form.times ? timeColumns * m_lines.droppedLines() : 0;
    if (!m_form.hex)
        return m_lines.droppedCharacters() + times;
    return 3 * m_lines.droppedBytes() - m_lines.droppedLines() + m_lines.droppedLineEnds() + times;
}

qsizetype ShownLines::bodyCell(qint64 number, qsizetype index) const {
    index = std::clamp<qsizetype>(index, 0, bodyLength(number));
    return m_form.hex ? index : m_lines.cellOf(number, index);
}

qsizetype ShownLines::bodyIndex(qint64 number, qsizetype cell) const {
    if (m_form.hex)
        return std::clamp<qsizetype>(cell, 0, bodyLength(number));
    return m_lines.indexOfCell(number, cell);
}
