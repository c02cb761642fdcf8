#include "terminal/LineStore.h"

#include "terminal/Characters.h"
#include "terminal/ConsoleLines.h"
#include "terminal/LineEnds.h"

#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cstring>

LineStore::LineStore() { openLine(); }

LineStore::~LineStore() = default;

namespace {
bool hasTab(QByteArrayView bytes) {
    return std::memchr(bytes.data(), '\t', size_t(bytes.size())) != nullptr;
}
} // namespace

void LineStore::receive(QByteArrayView bytes, QByteArrayView end) {
    if (m_typed > 0 && !(bytes.isEmpty() && !end.isEmpty() && m_deviceOpen))
        endOpen(0);
    if (!bytes.isEmpty()) {
        extendOpen(bytes, bytes.size(), hasTab(bytes));
        m_deviceOpen = true;
    }
    if (!end.isEmpty()) {
        extendOpen(end, 0, false);
        endOpen(end.size());
        m_endReceived = true;
    }
    trim();
}

void LineStore::endReceived() {
    if (m_deviceOpen)
        endOpen(0);
    m_endReceived = false;
}

// The open line holds only what was typed since the line before it ended: it
// is taken off, the end grows, and it goes back. Once the user has ended a
// line of their own there, or the line is gone, the end stays as it came first.
void LineStore::receiveMoreEnd(QByteArrayView end) {
    if (!m_endReceived || m_lines.size() < 2)
        return;
    const QByteArray typed = content(last()).toByteArray();
    dropOpen();
    makeRoom(end.size());
    Block& block = m_blocks.back();
    std::memcpy(block.data.get() + block.used, end.data(), size_t(end.size()));
    block.used += end.size();
    Line& ended = m_lines.back();
    ended.size += quint32(end.size());
    ended.endSize += quint32(end.size());
    m_bytes += end.size();
    openLine();
    appendTyped(typed);
}

// Takes the open line off, bytes and record; the line before it becomes the last.
void LineStore::dropOpen() {
    m_marks.erase(last());
    const Line open = m_lines.back();
    m_rows -= rowsOf(open.columns);
    m_characters -= open.size;
    m_bytes -= open.size;
    m_blocks.back().used -= open.size;
    m_lines.pop_back();
    if (m_firstBlock + qint64(m_blocks.size()) - 1 != qint64(m_lines.back().block)) {
        retire(std::move(m_blocks.back()));
        m_blocks.pop_back();
    }
}

void LineStore::type(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const LineBreak lineBreak = firstLineBreak(bytes);
        if (lineBreak.kind == LineBreak::Kind::None) {
            appendTyped(bytes);
            break;
        }
        // Nothing follows typed text: a CR at its end ends the line alone.
        const qsizetype length =
            lineBreak.kind == LineBreak::Kind::Undecided ? 1 : lineBreak.length;
        appendTyped(bytes.first(lineBreak.at));
        extendOpen(bytes.sliced(lineBreak.at, length), 0, false);
        endOpen(length);
        bytes = bytes.sliced(lineBreak.at + length);
    }
    trim();
}

void LineStore::appendTyped(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    extendOpen(bytes, bytes.size(), hasTab(bytes));
    m_typed += bytes.size();
}

// Adds `piece` to the open line: `content` bytes of it, then bytes of a line end.
// Content beyond the longest line ends the open line there and goes on in the next.
void LineStore::extendOpen(QByteArrayView piece, qsizetype content, bool tabs) {
    while (qsizetype(m_lines.back().size) + content > longestLine) {
        const qsizetype room = longestLine - qsizetype(m_lines.back().size);
        extendOpen(piece.first(room), room, tabs);
        endOpen(0);
        piece = piece.sliced(room);
        content -= room;
    }
    makeRoom(piece.size());
    Block& block = m_blocks.back();
    std::memcpy(block.data.get() + block.used, piece.data(), size_t(piece.size()));
    block.used += piece.size();
    Line& open = m_lines.back();
    const qsizetype columns = columnsOfOpen(piece.first(content), tabs);
    m_rows += rowsOf(columns) - rowsOf(open.columns);
    open.columns = quint32(columns);
    open.size += quint32(piece.size());
    m_bytes += piece.size();
    m_characters += content;
}

// The open line's columns once `content` is added. Once it has TABs and has
// grown past a stride, it keeps marks of its columns as they come.
qsizetype LineStore::columnsOfOpen(QByteArrayView content, bool tabs) {
    const Line& open = m_lines.back();
    const qsizetype size = qsizetype(open.size);
    if (!tabs && qsizetype(open.columns) == size)
        return open.columns + content.size();
    const auto marks = m_marks.find(last());
    if (marks != m_marks.end())
        return marks->second.extend(size, open.columns, content);
    if (size + content.size() < ColumnMarks::stride)
        return columnsAfter(open.columns, content);
    return m_marks[last()].extend(size, open.columns, content);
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
    open.block = quint32(m_firstBlock + qint64(m_blocks.size()) - 1);
    open.offset = 0;
}

void LineStore::endOpen(qsizetype endSize) {
    m_lines.back().endSize = quint32(endSize);
    ++m_characters;
    m_typed = 0;
    m_deviceOpen = false;
    m_endReceived = false;
    openLine();
}

void LineStore::openLine() {
    if (m_blocks.empty())
        m_blocks.push_back(newBlock(blockSize));
    Line open;
    open.block = quint32(m_firstBlock + qint64(m_blocks.size()) - 1);
    open.offset = quint32(m_blocks.back().used);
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
    m_rows -= rowsOf(oldest.columns);
    m_bytes -= oldest.size;
    const qint64 length = qint64(oldest.size) - oldest.endSize + 1;
    m_characters -= length;
    m_dropped += length;
    m_marks.erase(m_first);
    m_lines.pop_front();
    ++m_first;
    while (m_firstBlock != qint64(m_lines.front().block)) {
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
    if (m_typed > 0)
        --m_typed;
    --m_characters;
    --open.size;
    --m_blocks.back().used;
    --m_bytes;
    m_rows -= rowsOf(open.columns);
    if (const auto marks = m_marks.find(last()); marks != m_marks.end())
        marks->second.truncate(open.size);
    open.columns = quint32(columnAt(content(last()), markBefore(last(), open.size), open.size));
    m_rows += rowsOf(open.columns);
}

void LineStore::clear() {
    m_first = last() + 1;
    m_lines.clear();
    m_marks.clear();
    for (Block& block : m_blocks)
        retire(std::move(block));
    m_firstBlock += qint64(m_blocks.size());
    m_blocks.clear();
    m_typed = 0;
    m_deviceOpen = false;
    m_endReceived = false;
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
    m_rows = 0;
    for (const Line& l : m_lines)
        m_rows += rowsOf(l.columns);
}

qsizetype LineStore::cellOf(qint64 number, qsizetype index) const {
    const QByteArrayView text = content(number);
    index = std::clamp<qsizetype>(index, 0, text.size());
    if (columns(number) == text.size())
        return index;
    return columnAt(text, markBefore(number, index), index);
}

qsizetype LineStore::indexOfCell(qint64 number, qsizetype cell) const {
    const QByteArrayView text = content(number);
    if (columns(number) == text.size())
        return std::clamp<qsizetype>(cell, 0, text.size());
    const auto marks = m_marks.find(number);
    return indexNearCell(
        text, marks == m_marks.end() ? ColumnMark{} : marks->second.beforeColumn(cell), cell);
}

QString LineStore::cells(qint64 number, qsizetype first, qsizetype end) const {
    const QByteArrayView text = content(number);
    end = std::min<qsizetype>(end, columns(number));
    if (end <= first)
        return {};
    // Where every byte takes one column, a TAB among them takes one too.
    if (columns(number) == text.size())
        return shownLine(text.sliced(first, end - first)).replace(u'\t', u' ');
    const auto marks = m_marks.find(number);
    return shownCells(text,
                      marks == m_marks.end() ? ColumnMark{} : marks->second.beforeColumn(first),
                      first, end);
}

ColumnMark LineStore::markBefore(qint64 number, qsizetype index) const {
    const auto marks = m_marks.find(number);
    return marks == m_marks.end() ? ColumnMark{} : marks->second.beforeIndex(index);
}

bool LineStore::writeTo(QIODevice& device) const {
    for (qint64 n = first(); n <= last(); ++n) {
        const QByteArrayView line = bytes(n);
        if (device.write(line.data(), line.size()) != line.size())
            return false;
    }
    return true;
}
