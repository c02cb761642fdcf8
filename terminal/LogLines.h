#pragma once

#include "terminal/LocalTime.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>
#include <vector>

// What the window hands the log's thread: the lines as received, not yet
// text. Their bytes lie in one buffer, a record each beside it (where its
// bytes are, how long, whether its time goes in front and an LF after it,
// and that time), so that gathering a read's lines costs the window a copy of
// their bytes and a record a line; the text of the file is made on the log's
// thread (text()). The lines of a read that lay one after another where they
// came from are copied together, line ends and all, once keep() is called.
class LogLines final {
public:
    // "YYYY-MM-DD HH:MM:SS.mmm ", in front of a device line.
    static constexpr qsizetype timeLength = LocalTime::dateTimeLength + 1;
    // "[glcdterm YYYY-MM-DD HH:MM:SS.mmm] ", in front of a marker's text.
    static constexpr QByteArrayView markerStart{"[glcdterm "};
    static constexpr QByteArrayView markerTimeEnd{"] "};
    static constexpr qsizetype markerTimeLength =
        markerStart.size() + LocalTime::dateTimeLength + markerTimeEnd.size();

    struct Line {
        qint64 time = 0;    // ms since 1970 UTC: of its first byte, or of a marker
        quint32 offset = 0; // of its bytes in bytes()
        quint32 length : 29 = 0;
        quint32 timed : 1 = 0;  // its time goes in front
        quint32 ended : 1 = 0;  // an LF goes after it
        quint32 marker : 1 = 0; // a line of the program's own, in its frame
    };

    // A device line, or a part of one; its bytes, and its end, which the log
    // leaves out, are the caller's until keep().
    void add(QByteArrayView bytes, QByteArrayView end, qint64 time, bool timed, bool ended);
    // A marker line, its time in front, and its LF.
    void addMarker(QByteArrayView text, qint64 time);
    // Copies the bytes of the lines added since the last keep().
    void keep();

    [[nodiscard]] bool isEmpty() const { return m_lines.empty(); }
    // The bytes of the file's text, once made: what the hand-over counts.
    [[nodiscard]] qint64 textSize() const { return m_textSize; }
    // The LFs of the text: the lines it ends.
    [[nodiscard]] qint64 lineEnds() const { return m_lineEnds; }
    [[nodiscard]] std::span<const Line> lines() const { return m_lines; }
    [[nodiscard]] QByteArrayView bytes() const { return m_bytes; }
    [[nodiscard]] QByteArrayView bytesOf(const Line& line) const {
        return QByteArrayView(m_bytes).sliced(line.offset, line.length);
    }
    // The file's text of the lines, their times written by `times`.
    [[nodiscard]] QByteArray text(LocalTime& times) const;

    // Room for this many bytes and lines without growing.
    void reserve(qsizetype bytes, qsizetype lines);

private:
    void append(Line line);

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    qint64 m_textSize = 0;
    qint64 m_lineEnds = 0;
    // The caller's bytes of the lines not kept yet: they go in at the end of m_bytes.
    const char* m_runStart = nullptr;
    const char* m_runEnd = nullptr;
};
