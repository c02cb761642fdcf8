#pragma once

#include "terminal/DeviceLine.h"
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
// thread (text()).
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
        quint32 length = 0;
        bool timed = false;  // its time goes in front
        bool ended = false;  // an LF goes after it
        bool marker = false; // a line of the program's own, in its frame
    };

    // Device lines, or parts of them, as the console takes them: a line begun
    // among them came at `time`, and with `withTimes` has it in front.
    // `inLine` says whether the latest line goes on, and is kept so. The rest
    // of a line end that came later (MoreEnd) is in the text already, as its LF.
    void receive(std::span<const DeviceLine> lines, qint64 time, bool withTimes, bool& inLine);
    // An LF alone: the line under way ends there.
    void endLine();
    // A marker line, its time in front, and its LF.
    void addMarker(QByteArrayView text, qint64 time);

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
    void add(Line line);

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    qint64 m_textSize = 0;
    qint64 m_lineEnds = 0;
};
