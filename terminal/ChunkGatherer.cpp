/*
 * Cuts the byte stream of successive reads into chunks that end at a line end where they can.
 * Bytes collect in m_held, and gather releases them at a line end or at fullSize; a piece that
 * stops in mid-line goes through takeQuiet, with untilQuiet telling how long to wait before
 * asking.
 */
#include "terminal/ChunkGatherer.h"

#include <algorithm>
#include <utility>

namespace {
bool isLineEnd(char byte) { return byte == '\r' || byte == '\n'; }

// Where the chunk that a full gathering hands over ends: after its last
// line end, or at its end when it has none.
qsizetype fullCut(QByteArrayView gathered) {
    for (qsizetype i = gathered.size(); i > 0; --i) {
        if (isLineEnd(gathered[i - 1]))
            return i;
    }
    return gathered.size();
}
} // namespace

ChunkGatherer::ChunkGatherer(Clock clock)
    : m_clock(std::move(clock)) {}

QList<ReceivedChunk> ChunkGatherer::gather(QByteArrayView read) {
    QList<ReceivedChunk> chunks;
    if (read.isEmpty())
        return chunks;
    // The exchange clears the flag on every read that has bytes, so only an LF directly after the
    // CR is dropped.
    if (std::exchange(m_afterCr, false) && read.front() == '\n')
        read = read.sliced(1);
    if (read.isEmpty())
        return chunks;
    // Comes before the append and the new m_lastRead, or the new bytes would join a piece already
    // due.
    if (auto piece = takeQuiet())
        chunks.append(std::move(*piece));
    m_held.append(read);
    m_lastRead = m_clock();
    if (isLineEnd(m_held.back())) {
        m_afterCr = m_held.back() == '\r';
        chunks.append(std::exchange(m_held, {}));
        return chunks;
    }
    // With 5000 bytes whose last LF is byte 100, the first pass hands over 100 and the second the
    // other 4900, cut for length.
    while (m_held.size() >= fullSize) {
        const qsizetype cut = fullCut(m_held);
        if (cut == m_held.size()) {
            // No line end in it: the line goes on in what follows.
            chunks.append({std::exchange(m_held, {}), true});
            break;
        }
        chunks.append(m_held.first(cut));
        m_held.remove(0, cut);
    }
    return chunks;
}

void ChunkGatherer::restartQuiet() { m_lastRead = m_clock(); }

std::optional<QByteArray> ChunkGatherer::takeQuiet() {
    if (m_held.isEmpty() || !quiet())
        return std::nullopt;
    return std::exchange(m_held, {});
}

std::optional<std::chrono::milliseconds> ChunkGatherer::untilQuiet() const {
    if (m_held.isEmpty())
        return std::nullopt;
    const auto left = m_lastRead + quietTime - m_clock();
    // Rounded down, the wait could end before the piece is due; an overdue piece gives 0.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                    std::chrono::milliseconds{0});
}

bool ChunkGatherer::quiet() const { return m_clock() - m_lastRead >= quietTime; }
