#include "terminal/LogLines.h"

#include <algorithm>

// The lines of a read lie one after another in the gatherer's buffer, each
// end after its bytes: such a run is copied at once, line ends and all, and
// the records skip the ends. A line that does not go on from the last one's
// end begins a run of its own.
void LogLines::receive(std::span<const DeviceLine> lines, qint64 time, bool withTimes,
                       bool& inLine) {
    const char* runStart = nullptr;
    const char* runEnd = nullptr;
    const auto keepRun = [&] {
        if (runStart != nullptr)
            m_bytes.append(runStart, runEnd - runStart);
        runStart = runEnd = nullptr;
    };
    for (const DeviceLine& line : lines) {
        if (line.kind == DeviceLine::Kind::MoreEnd || (line.bytes.isEmpty() && !line.ended()))
            continue;
        if (!line.bytes.isEmpty() && (runEnd == nullptr || line.bytes.data() != runEnd)) {
            keepRun();
            runStart = runEnd = line.bytes.data();
        }
        const qsizetype offset = m_bytes.size() + (runEnd - runStart);
        const bool timed = withTimes && !inLine;
        const bool ended = line.ended();
        m_textSize += line.bytes.size() + (timed ? timeLength : 0) + (ended ? 1 : 0);
        m_lineEnds += ended ? 1 : 0;
        m_lines.push_back({time, quint32(offset), quint32(line.bytes.size()), timed, ended});
        inLine = !ended;
        runEnd += line.bytes.size();
        if (runEnd != nullptr && line.end.data() == runEnd)
            runEnd += line.end.size();
    }
    keepRun();
}

void LogLines::endLine() { add({0, quint32(m_bytes.size()), 0, false, true, false}); }

void LogLines::addMarker(QByteArrayView text, qint64 time) {
    const auto offset = quint32(m_bytes.size());
    m_bytes.append(text);
    add({time, offset, quint32(text.size()), false, true, true});
}

void LogLines::add(Line line) {
    m_textSize += line.length + (line.timed ? timeLength : 0) + (line.ended ? 1 : 0)
                  + (line.marker ? markerTimeLength : 0);
    m_lineEnds += line.ended ? 1 : 0;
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
