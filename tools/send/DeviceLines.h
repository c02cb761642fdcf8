#pragma once

#include "terminal/ChunkGatherer.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class PortCom;

// The device's lines, cut as the console cuts them, for a program without a
// console: each line leaves by `output` with its LF, bytes unchanged.
class DeviceLines final : public QObject {
    Q_OBJECT
public:
    explicit DeviceLines(PortCom& port, QObject* parent = nullptr);

    // A piece without its line end is held until the line has been quiet a
    // moment (ChunkGatherer::quietTime): a prompt, or a line still coming.
    [[nodiscard]] bool holding() const { return m_gatherer.holding(); }

signals:
    void output(const QByteArray& bytes);
    // Bytes came, whether or not they made a line yet.
    void arrived();

private:
    void onComm();
    void armQuietTimer();
    void put(ReceivedChunk chunk);

    PortCom& m_port;
    ChunkGatherer m_gatherer;
    QTimer m_quietTimer;
};

// What one received chunk puts on the output: its line and LF, the screen-clear
// line as its bytes too; a line end inside the line ends a line there, as the
// console shows it. A chunk cut for length goes without a line end,
// since the line goes on in the next. The one place where the program meets
// the terminal's line path.
[[nodiscard]] QByteArray deviceOutput(ReceivedChunk chunk);
