#pragma once

#include "terminal/DeviceLine.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Splits the bytes the port reads into device lines, by the one line-end rule
// (LineEnds.h), whatever the reads and their timing. A line whose end has not
// come is held, so that a reply the driver delivers in pieces goes on as one
// line; once the line has been quiet for quietTime, or has grown to fullSize,
// what is held goes on as a part of the line, and what follows continues it.
// A CR at the end waits for the next byte to tell whether it ends the line
// alone or with the LF that follows; a quiet line ends at its CR all the
// same, and an LF (or CR LF) that follows then goes on as MoreEnd, so that
// the lines come out the same as when the bytes come in one read.
class LineGatherer final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A held line goes on once it has been quiet this long: a prompt, or a
    // device that pauses mid-line.
    static constexpr std::chrono::milliseconds quietTime{20};
    // So that a line with no end still shows under a stream with no pause.
    static constexpr qsizetype fullSize = 4096;

    // The lines and parts of a read, handed on together: a flood brings a
    // hundred a read, and what follows each hand-over (a repaint, the log's
    // timer) is then done once a read, not once a line.
    using Sink = std::function<void(std::span<const DeviceLine>)>;

    explicit LineGatherer(Clock clock = std::chrono::steady_clock::now);

    // Hands `sink` the lines and parts that this read completes, in order of
    // arrival, at once; a held line that was quiet before the read goes first,
    // on its own.
    void gather(QByteArrayView read, const Sink& sink);
    // The line goes on: the quiet time starts again, as a read starts it, for a
    // read that comes later than the line's bytes did.
    void restartQuiet();
    // Hands on what is held once it has been quiet for quietTime, and says
    // whether it did; nothing goes before.
    bool takeQuiet(const Sink& sink);
    // The stream ends, as the port closes: what is held goes on, a CR at its
    // end ending its line alone, and the next bytes begin afresh.
    void endOfStream(const Sink& sink);
    // Whether something held would go on once quiet.
    [[nodiscard]] bool holding() const;
    // The whole of the open line when what is held ends at a CR: the line
    // ends there whatever follows, and only the form of its end (CR alone, CR
    // LF) waits for the next byte, or for the quiet time. Nothing otherwise,
    // or when the line's earlier parts were too long to keep.
    [[nodiscard]] std::optional<QByteArray> endingLine() const;
    // How long until the held part is due, rounded up; nothing when none is held.
    [[nodiscard]] std::optional<std::chrono::milliseconds> untilQuiet() const;

private:
    [[nodiscard]] bool quiet() const;
    void split(const Sink& sink);
    void release(const Sink& sink);
    void hand(QByteArrayView bytes, QByteArrayView end);
    void handOver(const Sink& sink);

    Clock m_clock;
    QByteArray m_held;      // the bytes of the open line not handed on yet
    qsizetype m_before = 0; // the open line's bytes handed on already
    QByteArray m_earlier;   // those bytes, while fewer than fullSize
    bool m_endMayGrow =
        false; // the last line went on quiet at a lone CR, and no byte has come since
    std::chrono::steady_clock::time_point m_lastRead;
    std::vector<DeviceLine> m_handed; // what the next hand-over gives, its bytes in m_held
};
