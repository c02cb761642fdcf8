#pragma once

#include "terminal/EndedLines.h"
#include "terminal/TimedLineGatherer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <span>

class PortCom;

// The device's lines, cut as the console cuts them, for a program without a
// console: each line leaves by `output` with its LF, bytes unchanged. Each
// line that has ended is offered whole to the taker, through EndedLines,
// which may take it from the output.
class DeviceLines final : public QObject {
    Q_OBJECT
public:
    // A taken line is not output when taken lines are left out.
    DeviceLines(PortCom& port, EndedLines::Taker taker, QObject* parent = nullptr);

    // Taken lines are left out of the output. A line then leaves only once it
    // has ended, unless it outgrows the gatherer's fullSize first: its whole
    // is no longer known, and it can be no one's.
    void leaveOutTaken() { m_leaveOutTaken = true; }

    // A part without its line end is held until the line has been quiet a
    // moment (LineGatherer::quietTime): a prompt, or a line still coming.
    [[nodiscard]] bool holding() const { return m_lines.holding(); }

signals:
    void output(const QByteArray& bytes);
    // Bytes came, whether or not they made a line yet.
    void arrived();

private:
    void onComm();
    void put(std::span<const DeviceLine> lines);

    PortCom& m_port;
    EndedLines m_ended;
    bool m_leaveOutTaken = false;
    QByteArray m_open;        // the parts of the open line not output yet
    bool m_openShown = false; // some of the open line was output already
    TimedLineGatherer m_lines{[this](std::span<const DeviceLine> lines) { put(lines); }};
};

// What one device line, or part of one, from the gatherer puts on the output:
// its bytes, the screen-clear line's too, and LF once the line has ended. The
// rest of a line end that came later adds nothing: its line has its LF. The
// one place where the program meets the terminal's line path.
[[nodiscard]] QByteArray deviceOutput(const DeviceLine& line);
