#include "terminal/LogLines.h"

#include <algorithm>

// A line whose bytes begin where the last one's end stopped goes on the same
// run: the run is copied whole, line ends and all, and the records skip them.
void LogLines::add(QByteArrayView bytes, QByteArrayView end, qint64 time, bool timed, bool ended) {
    if (!bytes.isEmpty() && (m_runEnd == nullptr || bytes.data() != m_runEnd)) {
        keep();
        m_runStart = m_runEnd = bytes.data();
    }
    const qsizetype offset = m_bytes.size() + (m_runEnd - m_runStart);
    append({time, quint32(offset), quint32(bytes.size()), timed, ended, false});
    m_runEnd += bytes.size();
    if (m_runEnd != nullptr && !end.isEmpty() && end.data() == m_runEnd)
        m_runEnd += end.size();
}

void LogLines::addMarker(QByteArrayView text, qint64 time) {
    keep();
    const auto offset = quint32(m_bytes.size());
    m_bytes.append(text);
    append({time, offset, quint32(text.size()), false, true, true});
}

void LogLines::keep() {
    if (m_runStart != nullptr)
        m_bytes.append(m_runStart, m_runEnd - m_runStart);
    m_runStart = m_runEnd = nullptr;
}

void LogLines::append(Line line) {
    m_textSize += line.length + (line.timed ? timeLength : 0) + (line.ended ? 1 : 0)
                  + (line.marker ? markerTimeLength : 0);
    m_lineEnds += line.ended;
    m_lines.push_back(line);
}

void LogLines::reserve(qsizetype bytes, qsizetype lines) {
    m_bytes.reserve(bytes);
    m_lines.reserve(size_t(lines));
}

// The lines of a read share their time: its text is copied from the line before.
QByteArray LogLines::text(LocalTime& times) const {
    QByteArray text(m_textSize, Qt::Uninitialized);
    char* out = text.data();
    const char* lastTime = nullptr;
    qint64 lastMoment = 0;
    const auto put = [&out](QByteArrayView bytes) {
        out = std::copy(bytes.begin(), bytes.end(), out);
    };
    const auto putTime = [&](qint64 moment) {
        if (lastTime != nullptr && moment == lastMoment)
            std::copy_n(lastTime, LocalTime::dateTimeLength, out);
        else
            times.writeDateTime(moment, out);
        lastTime = out;
        lastMoment = moment;
        out += LocalTime::dateTimeLength;
    };
    for (const Line& line : m_lines) {
        if (line.marker) {
            put(markerStart);
            putTime(line.time);
            put(markerTimeEnd);
        } else if (line.timed) {
            putTime(line.time);
            *out++ = ' ';
        }
        put(bytesOf(line));
        if (line.ended)
            *out++ = '\n';
    }
    return text;
}
