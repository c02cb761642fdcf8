// Any byte stream, read in any pieces at any times, through ChunkGatherer and
// Traitement as the console drives them, with its quiet timer played by the
// input too. Checks that the chunks cut the stream where the chunk rules say
// and nowhere else, and that every byte ends up in the console, as the
// dropped terminator of its chunk, or in an ignored chunk; a piece cut for
// length goes to the console whole. Only the LF of a CR LF split between two
// reads is dropped as the rest of its line end.

#include "FuzzCheck.h"

#include "terminal/ChunkGatherer.h"
#include "terminal/Protocol.h"
#include "terminal/Traitement.h"

#include <QByteArray>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

bool isLineEnd(char byte) { return byte == '\r' || byte == '\n'; }

bool hasLineEnd(QByteArrayView bytes) { return bytes.contains('\r') || bytes.contains('\n'); }

// What the event loop may do with the quiet timer before the next read.
enum class TimerTurn : quint8 {
    OnTime, // fires when due
    Early,  // fires a millisecond before it is due, as a coarse timer may
    Late,   // fires only just before the read
    Missed, // the read comes first
};

class Run final {
public:
    void read(QByteArrayView bytes, std::chrono::microseconds after, TimerTurn turn) {
        const TimePoint readTime = m_now + after;
        if (m_timerDue && *m_timerDue <= readTime)
            playTimer(readTime, turn);
        m_now = readTime;

        // The LF of a CR LF that the driver split between two reads belongs to
        // the line already handed over: it is no byte of the stream that goes on.
        QByteArrayView kept = bytes;
        if (!bytes.isEmpty() && std::exchange(m_afterCr, false) && bytes.front() == '\n')
            kept = kept.sliced(1);
        const bool quietBefore = held() > 0 && m_now - m_lastRead >= ChunkGatherer::quietTime;
        const qsizetype previousEnd = m_stream.size();
        m_stream.append(kept);
        const QList<ReceivedChunk> chunks = m_gatherer.gather(bytes);

        if (kept.isEmpty()) {
            // The console rearms its timer after every read, so this one
            // also checks untilQuiet at any time.
            check(chunks.isEmpty(), "an empty read hands over nothing");
            armTimer();
            return;
        }
        m_lastRead = m_now;
        if (quietBefore) {
            check(!chunks.isEmpty() && m_handed + chunks.front().bytes.size() == previousEnd,
                  "a piece quiet before a read goes first, alone");
        }
        for (qsizetype i = 0; i < chunks.size(); ++i)
            handOver(chunks[i], i == 0 && quietBefore);

        check(held() < ChunkGatherer::fullSize, "fewer than fullSize bytes stay held");
        if (isLineEnd(kept.back()))
            check(held() == 0, "a read ending in a line end goes at once");
        m_afterCr = kept.back() == '\r';
        const auto left = m_gatherer.untilQuiet();
        check(held() == 0 ? !left : left == ChunkGatherer::quietTime,
              "a piece just read waits the whole quiet time");
        armTimer();
    }

    // The end of the stream: the line stays quiet, so the held piece goes.
    void finish() {
        if (m_timerDue)
            playTimer(*m_timerDue, TimerTurn::OnTime);
        check(!m_timerDue && held() == 0, "the last piece goes once quiet");
    }

private:
    [[nodiscard]] qsizetype held() const { return m_stream.size() - m_handed; }

    void armTimer() {
        const auto left = m_gatherer.untilQuiet();
        m_timerDue = left ? std::optional(m_now + *left) : std::nullopt;
    }

    // The quiet timer is due no later than readTime.
    void playTimer(TimePoint readTime, TimerTurn turn) {
        switch (turn) {
        case TimerTurn::Missed:
            return;
        case TimerTurn::Early:
            if (*m_timerDue - m_now < 1ms)
                return;
            // untilQuiet rounds up to whole milliseconds, never more.
            m_now = *m_timerDue - 1ms;
            check(!m_gatherer.takeQuiet(), "nothing goes before the quiet time");
            armTimer();
            return;
        case TimerTurn::OnTime:
            m_now = *m_timerDue;
            break;
        case TimerTurn::Late:
            m_now = readTime;
            break;
        }
        const auto piece = m_gatherer.takeQuiet();
        check(piece.has_value(), "the held piece goes when the timer is due");
        check(m_handed + piece->size() == m_stream.size(), "a quiet piece is all that is held");
        check(!isLineEnd(piece->back()), "a piece held for the quiet does not end a line");
        handOver(ReceivedChunk(*piece), true);
        armTimer();
    }

    // One chunk handed over; a quiet piece is checked where it is taken.
    void handOver(const ReceivedChunk& received, bool quietPiece) {
        const QByteArray& chunk = received.bytes;
        const qsizetype start = m_handed;
        const qsizetype end = start + chunk.size();
        check(!chunk.isEmpty(), "no empty chunk is handed over");
        check(end <= m_stream.size()
                  && QByteArrayView(m_stream).sliced(start, chunk.size()) == chunk,
              "chunks are the stream in order, with no byte lost or repeated");
        m_handed = end;
        if (received.cutForLength) {
            check(!quietPiece && !hasLineEnd(chunk) && chunk.size() >= ChunkGatherer::fullSize,
                  "only a full gathering without a line end is cut for length");
            m_rebuilt += chunk;
        } else {
            show(chunk);
        }
        check(QByteArrayView(m_rebuilt).sliced(start) == chunk,
              "every byte is in a console line, a dropped terminator or an ignored chunk");

        if (quietPiece)
            return;
        const qsizetype readEnd = m_stream.size();
        if (end == readEnd && isLineEnd(chunk.back()))
            return;
        // Otherwise only the full gathering cuts: after its last line end,
        // which may lie in a piece held from earlier reads, or after all of
        // it when it has none.
        check(readEnd - start >= ChunkGatherer::fullSize, "a chunk is cut early only when full");
        if (end < readEnd) {
            check(isLineEnd(chunk.back()), "a full gathering is cut after a line end");
            check(!hasLineEnd(QByteArrayView(m_stream).sliced(end, readEnd - end)),
                  "a full gathering is cut after its last line end");
        } else {
            check(!hasLineEnd(chunk) && received.cutForLength,
                  "a full gathering goes whole, cut for length, only without a line end");
        }
    }

    // The chunk through Traitement, and the stream rebuilt from the result.
    void show(QByteArray Tampon) {
        const char terminator = Tampon.back();
        const bool lone = Tampon.size() == 1 && terminator == '\0';
        const ConsoleUpdate update = Traitement(Tampon);
        switch (update.kind) {
        case ConsoleUpdate::Kind::Nothing:
            check(lone && Tampon == QByteArrayView("\0", 1), "only a lone NUL is ignored");
            m_rebuilt += Tampon;
            return;
        case ConsoleUpdate::Kind::Clear:
            check(Tampon == screenClear && update.line.isEmpty(),
                  "the screen clear is the exact sequence and its terminator");
            m_rebuilt += screenClear;
            break;
        case ConsoleUpdate::Kind::Append:
            check(!lone && update.line != screenClear,
                  "an appended line is neither ignored nor a clear");
            check(Tampon == update.line, "the chunk left in place is the line");
            m_rebuilt += update.line;
            break;
        }
        m_rebuilt += terminator;
    }

    TimePoint m_now{};
    ChunkGatherer m_gatherer{[this] { return m_now; }};
    QByteArray m_stream;    // every byte read so far
    qsizetype m_handed = 0; // how many of them are in chunks handed over
    QByteArray m_rebuilt;   // the handed bytes, from what Traitement made of them
    TimePoint m_lastRead{};
    std::optional<TimePoint> m_timerDue;
    bool m_afterCr = false; // the latest read that kept a byte ended in CR
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Run run;
    while (input.remaining_bytes() > 0) {
        const auto after = std::chrono::microseconds(input.ConsumeIntegral<std::uint16_t>());
        const auto turn = TimerTurn(input.ConsumeIntegralInRange<int>(0, 3));
        // A short pattern repeated, so that short inputs make reads of any size.
        const int times = input.ConsumeIntegralInRange<int>(1, 128);
        const std::string pattern = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 64));
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes.append(pattern.data(), qsizetype(pattern.size()));
        run.read(bytes, after, turn);
    }
    run.finish();
    return 0;
}
