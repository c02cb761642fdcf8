#pragma once

#include "base/Result.h"
#include "serial/PortDirectory.h"
#include "serial/PortFailure.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

#include <optional>

// The serial control: the one owner of the port. Its settings are written
// while the port is closed and apply to the next opening; whatever happens on
// the port leaves by OnComm, with CommEvent() telling what it was.
class PortCom final : public QObject {
    Q_OBJECT
public:
    // Event codes read from CommEvent() inside an OnComm handler.
    enum Event : qint16 { NoEvent = 0, Send = 1, Receive = 2 };
    enum Handshake : qint32 { NoHandshake = 0, XOnXOff = 1, RtsCts = 2 };
    // What is read from the driver and not yet taken by Input(), at most.
    static constexpr qint64 readBufferSize = 1024 * 1024;

    explicit PortCom(const PortDirectory& directory, QObject* parent = nullptr);
    ~PortCom() override;

    void setHandshaking(qint32 mode);
    void setRThreshold(qint16 count);
    void setRTSEnable(bool enable);
    // "speed,parity,data,stop": parity n, e, o, m or s; stop bits 1, 1.5 or 2.
    // A text that does not parse is refused and changes nothing.
    bool setSettings(const QString& settings);
    void setSThreshold(qint16 count);

    void setCommPort(qint16 port) { m_commPort = port; }
    [[nodiscard]] qint16 CommPort() const { return m_commPort; }
    [[nodiscard]] QString portName() const;
    // The device of the latest opening.
    [[nodiscard]] QString devicePath() const { return m_devicePath; }

    // Opening gives the failure when the port cannot be opened; closing always
    // releases the port, even when the device has gone, and drops what is still
    // queued for it: closing means the device is to get nothing more.
    Result<void, PortFailure> setPortOpen(bool open);
    [[nodiscard]] bool PortOpen() const { return m_port.isOpen(); }

    // Queues the bytes for sending, in order, without waiting. Bytes the port
    // does not take close it, and deviceLost says why.
    void setOutput(QByteArrayView bytes);
    // What is queued goes to the driver now, as much as it takes, not at the
    // event loop's next turn, which a flood can make late: for a command the
    // user waits to see answered.
    void sendNow();
    // Bytes given to the port that have not yet gone out, as far as the system
    // tells: this side's buffer and the driver's output queue. A pty's driver
    // tells nothing, and no driver counts the adapter's own buffer.
    [[nodiscard]] qint64 OutBufferCount() const;
    // Bytes the port has taken for sending since it was opened; with
    // OutBufferCount, what has gone out.
    [[nodiscard]] qint64 bytesGiven() const { return m_given; }
    // What the line carries at most, from its speed and framing.
    [[nodiscard]] double lineBytesPerSecond() const;
    // Every byte waiting in the receive buffer, removed from it.
    [[nodiscard]] QByteArray Input();
    // At most this many bytes are read in one turn of the event loop.
    static constexpr qsizetype readChunk = 16 * 1024;
    [[nodiscard]] qint16 CommEvent() const { return m_commEvent; }

signals:
    void OnComm();
    // The device went away while open, or the port stopped taking bytes: the
    // port is already closed. Raised once.
    void deviceLost(const PortFailure& failure);

private:
    void raise(Event event);
    void onReadyRead();
    void onBytesWritten();
    void onError(QSerialPort::SerialPortError error);

    const PortDirectory& m_directory;
    QSerialPort m_port;
    QString m_devicePath;
    qint16 m_commPort = 1;
    qint16 m_rThreshold = 0;
    qint16 m_sThreshold = 0;
    bool m_rtsEnable = false;
    qint16 m_commEvent = NoEvent;
    qint64 m_given = 0;
    QByteArray m_received; // read from the driver, not yet taken by Input()
};
