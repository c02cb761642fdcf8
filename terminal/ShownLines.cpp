#include "terminal/ShownLines.h"

#include "terminal/ConsoleLines.h"

#include <algorithm>

namespace {
constexpr char hexDigits[] = "0123456789ABCDEF";
} // namespace

QByteArrayView ShownLines::line(qint64 number) const {
    const QByteArrayView content = m_lines.content(number);
    if (!m_form.times && !m_form.hex)
        return content;
    const qsizetype prefix = prefixLength(number);
    m_buffer.resize(prefix + bodyLength(number));
    char* out = m_buffer.data();
    if (prefix > 0) {
        m_time.writeTime(m_lines.arrival(number), out);
        out[timeLength] = ' ';
        out += timeColumns;
    }
    if (!m_form.hex) {
        std::copy(content.begin(), content.end(), out);
        return m_buffer;
    }
    const QByteArrayView bytes = m_lines.bytes(number);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        if (i > 0)
            *out++ = ' ';
        *out++ = hexDigits[byte >> 4];
        *out++ = hexDigits[byte & 0xf];
    }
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
