#include "terminal/LineStore.h"

#include "terminal/ConsoleLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

LineStore::LineStore() { openLine(); }

LineStore::~LineStore() = default;

void LineStore::append(QByteArrayView bytes, qint64 arrival) {
    if (bytes.isEmpty())
        return;
    if (m_pendingCrs == 0) {
        appendLines(bytes, arrival);
    } else {
        // The waiting CRs are read again with what follows them.
        Line& open = m_lines.back();
        QByteArray joined(m_pendingCrs, '\r');
        m_rows -= rowsOf(shownColumns(open));
        open.size -= quint64(m_pendingCrs);
        m_rows += rowsOf(shownColumns(open));
        m_blocks.back().used -= m_pendingCrs;
        m_bytes -= m_pendingCrs;
        m_pendingCrs = 0;
        appendLines(joined.append(bytes), arrival);
    }
    trim();
}

void LineStore::appendLines(QByteArrayView bytes, qint64 arrival) {
    // Looked for once: most text has no TAB, and its columns are its bytes.
    const bool tabs = std::memchr(bytes.data(), '\t', size_t(bytes.size())) != nullptr;
    while (!bytes.isEmpty()) {
        const LineBreak lineBreak = firstLineBreak(bytes);
        switch (lineBreak.kind) {
        case LineBreak::Kind::None:
            extendOpen(bytes, bytes.size(), tabs, arrival);
            return;
        case LineBreak::Kind::Undecided:
            extendOpen(bytes, lineBreak.at, tabs, arrival);
            m_pendingCrs = lineBreak.length;
            return;
        case LineBreak::Kind::Found: {
            const qsizetype end = lineBreak.at + lineBreak.length;
            extendOpen(bytes.first(end), lineBreak.at, tabs, arrival);
            endOpen(lineBreak.length);
            bytes = bytes.sliced(end);
            break;
        }
        }
    }
}

// Adds `piece` to the open line: `content` bytes of it, then bytes of a line end.
// Content beyond the longest line ends the open line there and goes on in the next.
void LineStore::extendOpen(QByteArrayView piece, qsizetype content, bool tabs, qint64 arrival) {
    while (qsizetype(m_lines.back().size) + content > longestLine) {
        const qsizetype room = longestLine - qsizetype(m_lines.back().size);
        extendOpen(piece.first(room), room, tabs, arrival);
        endOpen(0);
        piece = piece.sliced(room);
        content -= room;
    }
    makeRoom(piece.size());
    Block& block = m_blocks.back();
    std::memcpy(block.data.get() + block.used, piece.data(), size_t(piece.size()));
    block.used += piece.size();
    Line& open = m_lines.back();
    if (open.size == 0)
        stamp(open, arrival);
    const qsizetype columns =
        tabs ? columnsAfter(open.columns, piece.first(content)) : open.columns + content;
    m_rows -= rowsOf(shownColumns(open));
    open.columns = quint64(columns);
    open.size += quint64(piece.size());
    m_rows += rowsOf(shownColumns(open));
    m_bytes += piece.size();
    m_characters += content;
}

// The open line is the last thing in the last block; when the block has no
// room left, the line moves to a new block.
void LineStore::makeRoom(qsizetype bytes) {
    Line& open = m_lines.back();
    Block& current = m_blocks.back();
    if (current.capacity - current.used >= bytes)
        return;
    const qsizetype needed = qsizetype(open.size) + bytes;
    Block moved = newBlock(std::max(blockSize, qsizetype(std::bit_ceil(quint64(needed)))));
    std::memcpy(moved.data.get(), data(open), open.size);
    moved.used = open.size;
    current.used -= open.size;
    if (open.offset == 0) {
        // The line was all the block held.
        retire(std::exchange(current, std::move(moved)));
        return;
    }
    m_blocks.push_back(std::move(moved));
    open.block = blockField(m_firstBlock + qint64(m_blocks.size()) - 1);
    open.offset = 0;
}

// Times before the store was made, from a clock set back, show as its making;
// those beyond the field's range as its end.
void LineStore::stamp(Line& line, qint64 arrival) const {
    line.arrival =
        quint64(std::clamp<qint64>(arrival - m_epoch, 0, (qint64(1) << arrivalBits) - 1));
}

void LineStore::endOpen(qsizetype endSize) {
    m_lines.back().endSize = quint64(endSize);
    ++m_characters;
    openLine();
}

void LineStore::openLine() {
    if (m_blocks.empty())
        m_blocks.push_back(newBlock(blockSize));
    Line open;
    open.block = blockField(m_firstBlock + qint64(m_blocks.size()) - 1);
    open.offset = quint64(m_blocks.back().used);
    m_lines.push_back(open);
    m_rows += rowsOf(0);
}

void LineStore::trim() {
    while (m_lines.size() > 1
           && (qsizetype(m_lines.size()) - 1 > scrollbackLines || m_bytes > scrollbackBytes))
        dropFirst();
}

void LineStore::dropFirst() {
    const Line& oldest = m_lines.front();
    m_rows -= rowsOf(shownColumns(oldest));
    m_bytes -= qint64(oldest.size);
    m_droppedBytes += qint64(oldest.size);
    ++m_droppedLines; // an ended line holds a byte
    ++m_droppedLineEnds;
    const qint64 length = qint64(oldest.size) - qint64(oldest.endSize) + 1;
    m_characters -= length;
    m_dropped += length;
    m_lines.pop_front();
    ++m_first;
    while (blockIndex(m_lines.front()) != 0) {
        retire(std::move(m_blocks.front()));
        m_blocks.pop_front();
        ++m_firstBlock;
    }
}

LineStore::Block LineStore::newBlock(qsizetype capacity) {
    if (capacity == blockSize && m_spare.data) {
        Block block = std::move(m_spare);
        block.used = 0;
        return block;
    }
    return {std::make_unique_for_overwrite<char[]>(size_t(capacity)), capacity, 0};
}

void LineStore::retire(Block block) {
    if (block.capacity == blockSize)
        m_spare = std::move(block);
}

void LineStore::eraseLast() {
    Line& open = m_lines.back();
    if (open.size == 0)
        return;
    if (m_pendingCrs > 0)
        --m_pendingCrs;
    else
        --m_characters;
    m_rows -= rowsOf(shownColumns(open));
    --open.size;
    --m_blocks.back().used;
    --m_bytes;
    open.columns = quint64(columnsAfter(0, content(last())));
    m_rows += rowsOf(shownColumns(open));
}

void LineStore::clear() {
    m_droppedBytes += m_bytes;
    m_droppedLines += arrivedLines();
    m_droppedLineEnds += last() - first();
    m_first = last() + 1;
    m_lines.clear();
    for (Block& block : m_blocks)
        retire(std::move(block));
    m_firstBlock += qint64(m_blocks.size());
    m_blocks.clear();
    m_pendingCrs = 0;
    m_rows = 0;
    m_dropped += m_characters;
    m_characters = 0;
    m_bytes = 0;
    openLine();
}

qsizetype LineStore::rowsOf(qsizetype columns) const {
    return columns <= m_wrap ? 1 : (columns + m_wrap - 1) / m_wrap;
}

void LineStore::setWrap(qsizetype columns) {
    m_wrap = std::max<qsizetype>(1, columns);
    countRows();
}

void LineStore::setHexRows(bool hex) {
    m_hex = hex;
    countRows();
}

void LineStore::countRows() {
    m_rows = 0;
    for (const Line& l : m_lines)
        m_rows += rowsOf(shownColumns(l));
}
