#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <memory>
#include <unordered_map>

#include "terminal/ConsoleLines.h"

class QIODevice;

// The console's text as lines, held for a flood: the bytes go into large
// blocks front to back, with one small record a line, and the oldest lines go
// in constant time. Lines are numbered from the first received on, so that a
// number keeps naming the same line as lines come and go. The last line is
// the open one, where the next bytes go; it may be empty. Lines wrap at a
// width in columns, and the store keeps the count of rows and of characters
// up to date, so that a view needs no walk over all lines.
class LineStore final {
public:
    // Beyond this many ended lines the oldest go.
    static constexpr qsizetype scrollbackLines = 1'000'000;
    // Beyond this many bytes the oldest lines go too: a device whose lines are
    // very long must not fill the memory within the line bound.
    static constexpr qsizetype scrollbackBytes = 64 * 1024 * 1024;
    // A line with no end that grows to this length ends there, without a line
    // end, and the bytes that follow begin the next line.
    static constexpr qsizetype longestLine = 16 * 1024 * 1024;
    static constexpr qsizetype blockSize = 1024 * 1024;

    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Bytes of a device line, already split by the line-end rule, and its end
    // when it has come: empty when the line goes on in the next bytes received.
    // Typed text at the end of the open line stays there, and the device's line
    // begins below it; only the end of a device line under way ends it there.
    void receive(QByteArrayView bytes, QByteArrayView end);
    // The rest of the last device line's end: the LF of a CR LF, come later.
    void receiveMoreEnd(QByteArrayView end);
    // The device's line under way ends with the link; the next begins below it.
    void endReceived();
    // Typed text at the end; its line breaks end lines by the same rule.
    void type(QByteArrayView bytes);
    // Takes back the last byte of the open line.
    void eraseLast();
    // The text empties; the numbering goes on.
    void clear();

    [[nodiscard]] qint64 first() const { return m_first; }
    // The open line's number.
    [[nodiscard]] qint64 last() const { return m_first + qint64(m_lines.size()) - 1; }
    // A line's bytes without its line end; the shown ones.
    [[nodiscard]] QByteArrayView content(qint64 number) const {
        const Line& l = line(number);
        return {data(l), qsizetype(l.size) - l.endSize};
    }
    // A line's bytes as they came, its line end included.
    [[nodiscard]] QByteArrayView bytes(qint64 number) const {
        const Line& l = line(number);
        return {data(l), qsizetype(l.size)};
    }
    [[nodiscard]] qsizetype columns(qint64 number) const { return line(number).columns; }
    // The cell where byte `index` of a line stands.
    [[nodiscard]] qsizetype cellOf(qint64 number, qsizetype index) const;
    // The byte boundary of a line nearest to `cell`.
    [[nodiscard]] qsizetype indexOfCell(qint64 number, qsizetype cell) const;
    // The shown cells of a line from column `first` up to `end`, a TAB as spaces.
    [[nodiscard]] QString cells(qint64 number, qsizetype first, qsizetype end) const;
    // Where a walk to byte `index` of a line starts: a mark of a long line
    // with TABs, at most ColumnMarks::stride bytes before it, or its start.
    [[nodiscard]] ColumnMark markBefore(qint64 number, qsizetype index) const;
    [[nodiscard]] bool ended(qint64 number) const { return number < last(); }

    // The width at which lines wrap into rows; at least one column.
    void setWrap(qsizetype columns);
    [[nodiscard]] qsizetype wrap() const { return m_wrap; }
    [[nodiscard]] qsizetype rows(qint64 number) const { return rowsOf(columns(number)); }
    [[nodiscard]] qint64 rows() const { return m_rows; }
    // Shown characters: each line's content, and one for each line end.
    [[nodiscard]] qint64 characters() const { return m_characters; }
    // Characters that the bound and clear() have taken from the front, in all.
    [[nodiscard]] qint64 droppedCharacters() const { return m_dropped; }
    // Bytes held, line ends included.
    [[nodiscard]] qint64 size() const { return m_bytes; }

    // Writes the whole text as it came; false when the device fails.
    [[nodiscard]] bool writeTo(QIODevice& device) const;

private:
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
        qsizetype used = 0;
    };
    struct Line {
        quint32 block = 0; // its block's number, counted as lines are
        quint32 offset = 0;
        quint32 size = 0; // line end included
        quint32 columns : 30 = 0;
        quint32 endSize : 2 = 0;
    };

    [[nodiscard]] qsizetype rowsOf(qsizetype columns) const;
    [[nodiscard]] const Line& line(qint64 number) const {
        return m_lines[size_t(number - m_first)];
    }
    [[nodiscard]] const char* data(const Line& line) const {
        return m_blocks[size_t(qint64(line.block) - m_firstBlock)].data.get() + line.offset;
    }
    void appendTyped(QByteArrayView bytes);
    void dropOpen();
    void extendOpen(QByteArrayView piece, qsizetype content, bool tabs);
    [[nodiscard]] qsizetype columnsOfOpen(QByteArrayView content, bool tabs);
    void makeRoom(qsizetype bytes);
    void endOpen(qsizetype endSize);
    void openLine();
    void trim();
    void dropFirst();
    [[nodiscard]] Block newBlock(qsizetype capacity);
    void retire(Block block);

    std::deque<Block> m_blocks;
    qint64 m_firstBlock = 0;
    Block m_spare; // one emptied block kept, so that a flood does not map and unmap a block a line
    std::deque<Line> m_lines;
    // The lines with TABs that have grown past a stride, by number.
    std::unordered_map<qint64, ColumnMarks> m_marks;
    qint64 m_first = 0;
    qsizetype m_typed = 0;      // typed bytes at the end of the open line, after any received
    bool m_deviceOpen = false;  // the open line holds a device line under way
    bool m_endReceived = false; // the line before the open one was ended by the device
    qsizetype m_wrap = 1;
    qint64 m_rows = 0;
    qint64 m_characters = 0;
    qint64 m_bytes = 0;
    qint64 m_dropped = 0;
};
