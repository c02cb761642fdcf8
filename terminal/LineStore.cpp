#include "terminal/LineStore.h"

#include "terminal/Characters.h"
#include "terminal/ConsoleLines.h"
#include "terminal/LineEnds.h"

#include <algorithm>
#include <bit>
#include <cstring>

LineStore::LineStore() { openLine(); }

LineStore::~LineStore() = default;

namespace {
bool hasTab(QByteArrayView bytes) {
    return !bytes.isEmpty() && std::memchr(bytes.data(), '\t', size_t(bytes.size())) != nullptr;
}
} // namespace

void LineStore::receive(QByteArrayView bytes, QByteArrayView end, qint64 arrival) {
    add(bytes, end, arrival);
    trim();
}

void LineStore::receive(std::span<const DeviceLine> lines, qint64 arrival) {
    while (!lines.empty()) {
        if (const size_t run = wholeRun(lines); run > 0) {
            appendWhole(lines.first(run), arrival);
            lines = lines.subspan(run);
            continue;
        }
        const DeviceLine& line = lines.front();
        if (line.kind == DeviceLine::Kind::MoreEnd)
            receiveMoreEnd(line.end);
        else
            add(line.bytes, line.end, arrival);
        lines = lines.subspan(1);
    }
    trim();
}

namespace {
// Where a device line's bytes end in memory, its line end included.
const char* endOf(const DeviceLine& line) { return line.end.data() + line.end.size(); }

// A line ended in the same read that began it, its end right after its bytes,
// and its bytes at `at`, where the line before it ends.
bool wholeAt(const DeviceLine& line, const char* at) {
    return line.kind == DeviceLine::Kind::Line && line.ended() && line.before == 0
           && line.bytes.data() == at && line.end.data() == at + line.bytes.size();
}
} // namespace

// How many lines from the first go in at once: whole lines one after another,
// none with a TAB, none longer than the longest, the first on an open line
// that holds nothing yet.
size_t LineStore::wholeRun(std::span<const DeviceLine> lines) const {
    if (m_lines.back().size > 0)
        return 0;
    const char* const first = lines.front().bytes.data();
    const char* at = first;
    size_t run = 0;
    while (run < lines.size() && wholeAt(lines[run], at)
           && lines[run].bytes.size() <= longestLine) {
        at = endOf(lines[run]);
        ++run;
    }
    if (run == 0)
        return 0;
    // A line end holds no TAB: the run stops at the line that holds the first.
    if (const auto* tab = static_cast<const char*>(std::memchr(first, '\t', size_t(at - first)))) {
        run = 0;
        while (endOf(lines[run]) <= tab)
            ++run;
    }
    return run;
}

// The open line is empty, so nothing typed or received waits in it: it
// becomes the first of the lines, and a new one opens after the last.
void LineStore::appendWhole(std::span<const DeviceLine> lines, qint64 arrival) {
    const char* const first = lines.front().bytes.data();
    const qsizetype total = endOf(lines.back()) - first;
    makeRoom(total);
    Block& block = m_blocks.back();
    std::memcpy(block.data.get() + block.used, first, size_t(total));
    Line line = m_lines.back();
    m_lines.pop_back();
    m_rows -= rowsOf(shownColumns(line));
    stamp(line, arrival);
    qint64 characters = 0;
    for (const DeviceLine& whole : lines) {
        line.size = quint64(whole.bytes.size() + whole.end.size());
        line.endSize = quint64(whole.end.size());
        line.columns = quint64(whole.bytes.size());
        m_lines.push_back(line);
        m_rows += rowsOf(shownColumns(line));
        characters += whole.bytes.size() + 1;
        line.offset += line.size;
    }
    block.used += total;
    m_bytes += total;
    m_characters += characters;
    m_endReceived = true;
    openLine();
}

// A device line or part, without the bound: the caller trims.
void LineStore::add(QByteArrayView bytes, QByteArrayView end, qint64 arrival) {
    if (m_typed > 0 && !(bytes.isEmpty() && !end.isEmpty() && m_deviceOpen))
        endOpen(0);
    if (!bytes.isEmpty() || !end.isEmpty())
        extendOpen(bytes, end, hasTab(bytes), arrival);
    if (!bytes.isEmpty())
        m_deviceOpen = true;
    if (!end.isEmpty()) {
        endOpen(end.size());
        m_endReceived = true;
    }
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
    m_rows -= rowsOf(shownColumns(ended));
    ended.size += quint64(end.size());
    ended.endSize += quint64(end.size());
    m_rows += rowsOf(shownColumns(ended));
    m_bytes += end.size();
    openLine();
    appendTyped(typed);
}

// Takes the open line off, bytes and record; the line before it becomes the last.
void LineStore::dropOpen() {
    m_marks.erase(last());
    const Line open = m_lines.back();
    m_rows -= rowsOf(shownColumns(open));
    m_characters -= qint64(open.size);
    m_bytes -= qint64(open.size);
    m_blocks.back().used -= qsizetype(open.size);
    m_lines.pop_back();
    if (m_firstBlock + qint64(m_blocks.size()) - 1 != qint64(m_lines.back().block)) {
        retire(std::move(m_blocks.back()));
        m_blocks.pop_back();
    }
}

void LineStore::mark(QByteArrayView text) {
    if (arrived(last()))
        endOpen(0);
    type(text.toByteArray().append("\r\n"));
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
        const QByteArrayView typed = bytes.first(lineBreak.at);
        extendOpen(typed, bytes.sliced(lineBreak.at, length), hasTab(typed));
        endOpen(length);
        bytes = bytes.sliced(lineBreak.at + length);
    }
    trim();
}

void LineStore::appendTyped(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    extendOpen(bytes, {}, hasTab(bytes));
    m_typed += bytes.size();
}

// Adds `content`, then the bytes of a line end, to the open line, with one copy
// and one change of its record: a flood brings a million lines a second.
// Content beyond the longest line ends the open line there and goes on in the next.
void LineStore::extendOpen(QByteArrayView content, QByteArrayView end, bool tabs, qint64 arrival) {
    while (qsizetype(m_lines.back().size) + content.size() > longestLine) {
        const qsizetype room = longestLine - qsizetype(m_lines.back().size);
        extendOpen(content.first(room), {}, tabs, arrival);
        endOpen(0);
        content = content.sliced(room);
    }
    const qsizetype added = content.size() + end.size();
    makeRoom(added);
    Block& block = m_blocks.back();
    char* const at = block.data.get() + block.used;
    // A line's end mostly follows it in the read it came in.
    if (!content.isEmpty() && end.data() == content.data() + content.size()) {
        std::memcpy(at, content.data(), size_t(added));
    } else {
        if (!content.isEmpty())
            std::memcpy(at, content.data(), size_t(content.size()));
        if (!end.isEmpty())
            std::memcpy(at + content.size(), end.data(), size_t(end.size()));
    }
    block.used += added;
    Line& open = m_lines.back();
    if (open.size == 0)
        stamp(open, arrival);
    m_rows -= rowsOf(shownColumns(open));
    if (!tabs && qsizetype(open.columns) == qsizetype(open.size))
        open.columns += quint64(content.size());
    else
        open.columns = quint64(columnsOfOpen(content));
    open.size += quint64(added);
    m_rows += rowsOf(shownColumns(open));
    m_bytes += added;
    m_characters += content.size();
}

// The open line's columns once `content` is added, for a line with a TAB in
// it or in what came before: grown past a stride, it keeps marks of its
// columns as they come.
qsizetype LineStore::columnsOfOpen(QByteArrayView content) {
    const Line& open = m_lines.back();
    const qsizetype size = qsizetype(open.size);
    const auto marks = m_marks.find(last());
    if (marks != m_marks.end())
        return marks->second.extend(size, open.columns, content);
    if (size + content.size() < ColumnMarks::stride)
        return columnsAfter(open.columns, content);
    return m_marks[last()].extend(size, open.columns, content);
}

// The open line is the last thing in the last block, and moves to a new one.
void LineStore::moveOpen(qsizetype bytes) {
    Line& open = m_lines.back();
    Block& current = m_blocks.back();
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

void LineStore::endOpen(qsizetype endSize) {
    m_lines.back().endSize = quint64(endSize);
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
    open.block = blockField(m_firstBlock + qint64(m_blocks.size()) - 1);
    open.offset = quint64(m_blocks.back().used);
    m_lines.push_back(open);
    m_rows += rowsOf(0);
}

// Under a flood each line appended drops the oldest: the counts are kept as
// the lines go, and changed once.
void LineStore::trim() {
    qint64 lines = 0;
    qint64 bytes = 0;
    qint64 characters = 0;
    qint64 rows = 0;
    while (
        m_lines.size() > 1
        && (qsizetype(m_lines.size()) - 1 > scrollbackLines || m_bytes - bytes > scrollbackBytes)) {
        const Line& oldest = m_lines.front();
        rows += rowsOf(shownColumns(oldest));
        bytes += qint64(oldest.size);
        // An ended line holds a byte, and its end shows as one character.
        characters += qint64(oldest.size) - qint64(oldest.endSize) + 1;
        if (!m_marks.empty())
            m_marks.erase(m_first + lines);
        ++lines;
        m_lines.pop_front();
        while (blockIndex(m_lines.front()) != 0) {
            retire(std::move(m_blocks.front()));
            m_blocks.erase(m_blocks.begin());
            ++m_firstBlock;
        }
    }
    m_first += lines;
    m_rows -= rows;
    m_bytes -= bytes;
    m_droppedBytes += bytes;
    m_droppedLines += lines;
    m_droppedLineEnds += lines;
    m_characters -= characters;
    m_dropped += characters;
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
    m_rows -= rowsOf(shownColumns(open));
    --open.size;
    --m_blocks.back().used;
    --m_bytes;
    if (const auto marks = m_marks.find(last()); marks != m_marks.end())
        marks->second.truncate(qsizetype(open.size));
    open.columns = quint64(
        columnAt(content(last()), markBefore(last(), qsizetype(open.size)), qsizetype(open.size)));
    m_rows += rowsOf(shownColumns(open));
}

void LineStore::clear() {
    m_droppedBytes += m_bytes;
    m_droppedLines += arrivedLines();
    m_droppedLineEnds += last() - first();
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
