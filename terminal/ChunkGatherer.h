#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// A received chunk. One that the gatherer cut because it grew too long ends
// no line: the device's line goes on in the next chunk.
struct ReceivedChunk {
    ReceivedChunk() = default;
    ReceivedChunk(QByteArray bytes, bool cut = false)
        : bytes(std::move(bytes))
        , cutForLength(cut) {}
    ReceivedChunk(const char* bytes)
        : bytes(bytes) {}

    QByteArray bytes;
    bool cutForLength = false;

    friend bool operator==(const ReceivedChunk&, const ReceivedChunk&) = default;
};

// Joins the reads of the port into received chunks. A read that stops in the
// middle of a line (its last byte neither CR nor LF) is held and joined with
// what follows, so that a reply the driver delivers in pieces stays one line.
// Every read boundary at the end of a line is kept. A CR LF that the driver
// delivers in two reads stays one line end: the LF that begins a read just
// after a chunk ending in CR belongs to that chunk's line, which has gone, and
// is dropped, so that it does not show as a line of its own.
class ChunkGatherer final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A held piece goes on its own once the line has been quiet this long:
    // a prompt, or a device whose lines end otherwise.
    static constexpr std::chrono::milliseconds quietTime{20};
    // So that a stream with no pause still shows: once this many have
    // gathered, the bytes up to the last CR or LF in them go, or all of them,
    // cut for length, when there is none.
    static constexpr qsizetype fullSize = 4096;

    explicit ChunkGatherer(Clock clock = std::chrono::steady_clock::now);

    // The chunks that this read completes, in order of arrival.
    [[nodiscard]] QList<ReceivedChunk> gather(QByteArrayView read);
    // The line goes on: the quiet time starts again, as a read starts it, for a
    // read that comes later than the line's bytes did.
    void restartQuiet();
    // The held piece, once it has been quiet for quietTime; nothing before.
    [[nodiscard]] std::optional<QByteArray> takeQuiet();
    [[nodiscard]] bool holding() const { return !m_held.isEmpty(); }
    // How long until the held piece is due, rounded up; nothing when none is held.
    [[nodiscard]] std::optional<std::chrono::milliseconds> untilQuiet() const;

private:
    [[nodiscard]] bool quiet() const;

    Clock m_clock;
    QByteArray m_held;
    bool m_afterCr = false; // the latest chunk ended in CR, and nothing has come since
    std::chrono::steady_clock::time_point m_lastRead;
};
