#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

class PortCom;
struct PortFailure;

// Watches what waits to go out on a port: when bytes wait and none has gone
// out for the limit, the device takes nothing, and `stalled` says so
// once, in words. Nothing waiting is no stall, however long it lasts.
class OutputStall final : public QObject {
    Q_OBJECT
public:
    OutputStall(PortCom& port, std::chrono::milliseconds limit, QObject* parent = nullptr);

    void start();
    void stop();

signals:
    void stalled(const PortFailure& failure);

private:
    void look();

    PortCom& m_port;
    std::chrono::milliseconds m_limit;
    QTimer m_look;
    QElapsedTimer m_since; // since a byte last went out, or none waited
    qint64 m_gone = -1;    // bytes gone out at the last look
};
