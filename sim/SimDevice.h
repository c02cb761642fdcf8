#pragma once

#include "sim/DeviceCommand.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>

struct SimStatistics {
    qint64 bytesRead = 0;
    qint64 commands = 0;
    qint64 pixelsSet = 0;
    qint64 ignored = 0;
};

// The simulated device without its port: bytes from the line go in, the
// display changes and the replies come out. A command is the bytes up to CR;
// an LF right after a CR is dropped, so that CR LF also ends a command.
class SimDevice final {
public:
    struct Reaction {
        QList<QByteArray> replies; // in order, each ending with CR
        bool displayChanged = false;
    };

    static constexpr uchar litGray = 0x00;
    static constexpr uchar unlitGray = 0xff;

    SimDevice();

    [[nodiscard]] Reaction receive(QByteArrayView bytes);
    // The display as an upload of `bitmapText` leaves it, at once.
    void show(QByteArrayView bitmapText);

    // 128x64, Grayscale8: a set pixel is dark on a light background.
    [[nodiscard]] const QImage& display() const { return m_display; }
    [[nodiscard]] bool isLit(int x, int y) const;
    [[nodiscard]] const SimStatistics& statistics() const { return m_statistics; }

private:
    void execute(const DeviceCommand& command, Reaction& reaction);

    QImage m_display;
    QByteArray m_line;
    bool m_afterCr = false;
    SimStatistics m_statistics;
};
