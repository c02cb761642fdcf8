#pragma once

#include "terminal/LineStore.h"
#include "terminal/LocalTime.h"

#include <QByteArray>
#include <QByteArrayView>

// How the console shows its lines: as their characters or as their bytes in
// hex, each with or without the time it came in front.
struct ShownForm {
    bool times = false;
    bool hex = false;

    friend bool operator==(const ShownForm&, const ShownForm&) = default;
};

// The console's lines as they are shown in a form, as bytes: a line's time
// "HH:MM:SS.mmm " in local time, then its content, or the hex of all its bytes
// ("41 0D 0A"). Copy, Save As, Find and the accessible text all read this.
// A line's bytes are read from the store as they are asked for, and its time
// and hex are made only for the characters asked for: a row of a long line in
// hex costs a row. A view that line() or part() returns is good until the next
// call.
class ShownLines final {
public:
    static constexpr qsizetype timeLength = LocalTime::timeLength;
    // The time and the space after it: the place every row leaves at its left.
    static constexpr qsizetype timeColumns = timeLength + 1;

    // Implicit, so that the store's own text is its shown text with no form.
    ShownLines(const LineStore& lines, ShownForm form = {})
        : m_lines(lines)
        , m_form(form) {}

    [[nodiscard]] const LineStore& store() const { return m_lines; }
    [[nodiscard]] ShownForm form() const { return m_form; }
    [[nodiscard]] qint64 first() const { return m_lines.first(); }
    [[nodiscard]] qint64 last() const { return m_lines.last(); }
    [[nodiscard]] bool ended(qint64 number) const { return m_lines.ended(number); }

    // Characters before the body of a line: its time, when shown and when it has come.
    [[nodiscard]] qsizetype prefixLength(qint64 number) const {
        return m_form.times && m_lines.arrived(number) ? timeColumns : 0;
    }
    // The body's characters: the content, or the hex of all the line's bytes.
    [[nodiscard]] qsizetype bodyLength(qint64 number) const {
        return m_form.hex ? LineStore::hexColumns(m_lines.bytes(number).size())
                          : m_lines.content(number).size();
    }
    [[nodiscard]] qsizetype length(qint64 number) const {
        return prefixLength(number) + bodyLength(number);
    }
    [[nodiscard]] QByteArrayView line(qint64 number) const {
        return part(number, 0, length(number));
    }
    // The line's shown characters from `from` up to `to`.
    [[nodiscard]] QByteArrayView part(qint64 number, qsizetype from, qsizetype to) const;
    // Characters that this view has made so far for line() and part(): a line
    // shown as it came is read from the store, one with its time or in hex is made.
    [[nodiscard]] qint64 charactersMade() const { return m_made; }
    // The character at `at` of the hex of `bytes`: a digit, or the space between pairs.
    [[nodiscard]] static char hexCharacter(QByteArrayView bytes, qsizetype at);
    // Shown characters: each line's, and one for each line end.
    [[nodiscard]] qint64 characters() const;
    // Characters taken from the front since the store was made, counted in this form.
    [[nodiscard]] qint64 droppedCharacters() const;

    // The cell of a body's character, counting from the body's start; and the
    // body's character nearest a cell. A TAB widens to its tab stop; hex has none.
    [[nodiscard]] qsizetype bodyCell(qint64 number, qsizetype index) const;
    [[nodiscard]] qsizetype bodyIndex(qint64 number, qsizetype cell) const;
    [[nodiscard]] qsizetype bodyColumns(qint64 number) const {
        return m_form.hex ? bodyLength(number) : m_lines.columns(number);
    }

private:
    const LineStore& m_lines;
    ShownForm m_form;
    mutable QByteArray m_buffer;
    mutable qint64 m_made = 0;
    mutable LocalTime m_time;
};
