#pragma once

#include "terminal/DeviceLine.h"
#include "terminal/LineStore.h"
#include "terminal/MarkerLines.h"

#include <QByteArrayView>
#include <QDateTime>

#include <span>
#include <vector>

// The console's text apart from any widget: the lines received, typed and
// marked, the scrollback's bound and the screen-clear rule. Whatever shows the
// text or tells of it watches the model, and hears of each change once: once
// a read's lines, however many, not once a line.
class ConsoleModel final {
public:
    static constexpr qsizetype scrollbackLines = LineStore::scrollbackLines;

    // What one change did to the lines: the numbers begun at the end (the open
    // line's first), the lines gone from the top (to the scrollback's bound or
    // a clear) and whether a screen clear emptied the text. A change of the
    // open line alone tells none of them.
    struct Change {
        qint64 added = 0;
        qint64 dropped = 0;
        bool cleared = false;
        friend bool operator==(const Change&, const Change&) = default;
    };
    class Watcher {
    public:
        virtual void consoleChanged(const Change& change) = 0;

    protected:
        ~Watcher() = default;
    };

    ConsoleModel() = default;
    ConsoleModel(const ConsoleModel&) = delete;
    ConsoleModel& operator=(const ConsoleModel&) = delete;

    // A watcher stops watching before it goes; the model outlives its watchers.
    void watch(Watcher& watcher);
    void stopWatching(Watcher& watcher);

    // Device lines, or parts of them, from the line gatherer, a line whose
    // first byte is among them come at `arrival` (ms since 1970 UTC). A line
    // that is exactly the screen-clear sequence with its end empties the text.
    void receive(std::span<const DeviceLine> lines,
                 qint64 arrival = QDateTime::currentMSecsSinceEpoch());
    // The link to the device closed: its line under way ends there.
    void endReceived();
    // Typed text at the end.
    void type(QByteArrayView bytes);
    // What Enter types when it does not send: a line break, as a text box ends its lines.
    void typeLineBreak();
    // Takes back the last byte of the open line.
    void eraseLast();
    // A row of the program's own on a line of its own, never taken for the device's.
    void appendMarker(QByteArrayView text);

    [[nodiscard]] const LineStore& lines() const { return m_lines; }
    [[nodiscard]] bool isMarker(qint64 line) const { return m_markers.contains(line); }
    // The store as a view lays it out: the width and the form its rows are
    // counted in are the view's to set. The text changes through the model alone.
    [[nodiscard]] LineStore& layout() { return m_lines; }

private:
    template <typename ChangeLines> void change(ChangeLines&& changeLines);

    LineStore m_lines;
    MarkerLines m_markers;
    std::vector<Watcher*> m_watchers;
};
