#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <bit>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "terminal/ConsoleLines.h"
#include "terminal/DeviceLine.h"

// The console's text as lines, held for a flood: the bytes go into large
// blocks front to back, with one small record a line, and the oldest lines go
// in constant time. Lines are numbered from the first received on, so that a
// number keeps naming the same line as lines come and go. The last line is
// the open one, where the next bytes go; it may be empty. Lines wrap at a
// width in columns, and the store keeps the count of rows and of characters
// up to date, so that a view needs no walk over all lines. Each line keeps the
// time its first byte came, and its line end.
class LineStore final {
public:
    // Beyond this many ended lines the oldest go.
    static constexpr qsizetype scrollbackLines = 1'000'000;
    // Beyond this many bytes the oldest lines go too: a device whose lines are
    // very long must not fill the memory within the line bound. Lines of up to
    // some 126 characters on average never reach it, so that a full scrollback
    // of 80-character lines is kept whole.
    static constexpr qsizetype scrollbackBytes = scrollbackLines * 128;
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
    // The line's first byte came at `arrival`, in ms since 1970 UTC.
    void receive(QByteArrayView bytes, QByteArrayView end,
                 qint64 arrival = QDateTime::currentMSecsSinceEpoch());
    // Device lines and parts in order, each as receive() or receiveMoreEnd()
    // takes it, a first byte come at `arrival`. A run of lines that came whole,
    // one after another in the read that brought them, goes in with one copy
    // of its bytes, one search for TABs and a record a line: a flood's read
    // holds a hundred.
    void receive(std::span<const DeviceLine> lines, qint64 arrival);
    // The rest of the last device line's end: the LF of a CR LF, come later.
    void receiveMoreEnd(QByteArrayView end);
    // The device's line under way ends with the link; the next begins below it.
    void endReceived();
    // Typed text at the end; its line breaks end lines by the same rule.
    void type(QByteArrayView bytes);
    // A line of the program's own below everything, ended by CR LF: the open
    // line ends first where it is when it holds a byte.
    void mark(QByteArrayView text);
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
    // Whether a line holds a byte yet: only the open line may not.
    [[nodiscard]] bool arrived(qint64 number) const { return line(number).size > 0; }
    // When a line's first byte came, in ms since 1970 UTC; kept to the ms
    // for 795 days after the store was made.
    [[nodiscard]] qint64 arrival(qint64 number) const {
        return m_epoch + qint64(line(number).arrival);
    }

    // The width at which lines wrap into rows; at least one column.
    void setWrap(qsizetype columns);
    [[nodiscard]] qsizetype wrap() const { return m_wrap; }
    // Whether rows are counted for lines shown as their bytes in hex: two digits
    // and a space a byte, the line end included.
    void setHexRows(bool hex);
    [[nodiscard]] bool hexRows() const { return m_hex; }
    [[nodiscard]] static qsizetype hexColumns(qsizetype bytes) {
        return bytes > 0 ? 3 * bytes - 1 : 0;
    }
    [[nodiscard]] qsizetype rows(qint64 number) const { return rowsOf(shownColumns(line(number))); }
    [[nodiscard]] qint64 rows() const { return m_rows; }
    // Shown characters: each line's content, and one for each line end.
    [[nodiscard]] qint64 characters() const { return m_characters; }
    // Characters that the bound and clear() have taken from the front, in all;
    // and of those, the bytes, the lines that held a byte and the line ends.
    [[nodiscard]] qint64 droppedCharacters() const { return m_dropped; }
    [[nodiscard]] qint64 droppedBytes() const { return m_droppedBytes; }
    [[nodiscard]] qint64 droppedLines() const { return m_droppedLines; }
    [[nodiscard]] qint64 droppedLineEnds() const { return m_droppedLineEnds; }
    // Bytes held, line ends included.
    [[nodiscard]] qint64 size() const { return m_bytes; }
    // Lines held that hold a byte.
    [[nodiscard]] qint64 arrivedLines() const {
        return qint64(m_lines.size()) - (m_lines.back().size > 0 ? 0 : 1);
    }

private:
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
        qsizetype used = 0;
    };
    // 16 bytes a line, its time included: a million lines are held.
    static constexpr int blockBits = 12;
    static constexpr int offsetBits = 25;
    static constexpr int sizeBits = 25;
    static constexpr int columnsBits = 28;
    static constexpr int arrivalBits = 36;
    struct Line {
        quint64 block : blockBits = 0; // its block's number, counted as lines are, wrapped
        quint64 offset : offsetBits = 0;
        quint64 size : sizeBits = 0; // line end included
        quint64 endSize : 2 = 0;
        quint64 columns : columnsBits = 0;
        quint64 arrival : arrivalBits = 0; // ms after m_epoch
    };
    static_assert(sizeof(Line) == 16);
    // The blocks held are numbered apart within the block field's range.
    static_assert(scrollbackBytes / blockSize + 2 < (1 << blockBits));
    // A line, and the block that holds only it, fit their fields.
    static_assert(longestLine + 3 < (qsizetype(1) << sizeBits));
    static_assert(std::bit_ceil(quint64(longestLine + 3)) <= (quint64(1) << offsetBits));
    static_assert((longestLine + 3) * 8 < (qsizetype(1) << columnsBits));

    [[nodiscard]] qsizetype rowsOf(qsizetype columns) const {
        return columns <= m_wrap ? 1 : (columns + m_wrap - 1) / m_wrap;
    }
    [[nodiscard]] qsizetype shownColumns(const Line& l) const {
        return m_hex ? hexColumns(qsizetype(l.size)) : qsizetype(l.columns);
    }
    void countRows();
    [[nodiscard]] const Line& line(qint64 number) const {
        return m_lines[size_t(number - m_first)];
    }
    [[nodiscard]] size_t blockIndex(const Line& line) const {
        return size_t((qint64(line.block) - m_firstBlock) & ((1 << blockBits) - 1));
    }
    [[nodiscard]] const char* data(const Line& line) const {
        return m_blocks[blockIndex(line)].data.get() + line.offset;
    }
    [[nodiscard]] quint64 blockField(qint64 number) const {
        return quint64(number) & ((1 << blockBits) - 1);
    }
    // Times before the store was made, from a clock set back, show as its
    // making; those beyond the field's range as its end.
    void stamp(Line& line, qint64 arrival) const {
        line.arrival =
            quint64(std::clamp<qint64>(arrival - m_epoch, 0, (qint64(1) << arrivalBits) - 1));
    }
    void add(QByteArrayView bytes, QByteArrayView end, qint64 arrival);
    [[nodiscard]] size_t wholeRun(std::span<const DeviceLine> lines) const;
    void appendWhole(std::span<const DeviceLine> lines, qint64 arrival);
    void appendTyped(QByteArrayView bytes);
    void dropOpen();
    void extendOpen(QByteArrayView content, QByteArrayView end, bool tabs,
                    qint64 arrival = QDateTime::currentMSecsSinceEpoch());
    [[nodiscard]] qsizetype columnsOfOpen(QByteArrayView content);
    // Room for `bytes` more at the end of the open line.
    void makeRoom(qsizetype bytes) {
        const Block& current = m_blocks.back();
        if (current.capacity - current.used < bytes)
            moveOpen(bytes);
    }
    void moveOpen(qsizetype bytes);
    void endOpen(qsizetype endSize);
    void openLine();
    void trim();
    [[nodiscard]] Block newBlock(qsizetype capacity);
    void retire(Block block);

    // Some hundred at most, and the first goes once a MiB: a vector indexes and
    // grows at the end for less than a deque does.
    std::vector<Block> m_blocks;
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
    bool m_hex = false;
    qint64 m_epoch = QDateTime::currentMSecsSinceEpoch();
    qint64 m_rows = 0;
    qint64 m_characters = 0;
    qint64 m_bytes = 0;
    qint64 m_dropped = 0;
    qint64 m_droppedBytes = 0;
    qint64 m_droppedLines = 0;
    qint64 m_droppedLineEnds = 0;
};
