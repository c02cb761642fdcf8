#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <termios.h>

// A pseudo-terminal pair standing in for the device: the program opens the
// slave path as its port, the test plays the device on the master side.
// Everything the program sends collects in received() as the event loop runs.
class Pty final : public QObject {
    Q_OBJECT
public:
    Pty();
    ~Pty() override;

    [[nodiscard]] QString slavePath() const { return m_slavePath; }
    [[nodiscard]] QByteArray received() const { return m_received; }
    // What the program has sent by now, without waiting for the event loop.
    [[nodiscard]] QByteArray receivedNow() {
        readMaster();
        return m_received;
    }
    void clearReceived() { m_received.clear(); }
    // The device reads nothing more: what the program sends fills the pty and waits.
    void stopReading() { m_notifier->setEnabled(false); }
    void startReading() { m_notifier->setEnabled(true); }

    void write(QByteArrayView bytes);
    // Writes as much of `bytes` as the pty takes now, as a device held back by
    // the handshake sends; how much that was.
    [[nodiscard]] qsizetype offer(QByteArrayView bytes);
    // Waits until the pty takes bytes again, or `timeout` has passed.
    void waitWritable(int timeoutMs) const;
    // The device vanishes: the program's side sees a hang-up.
    void closeMaster();
    [[nodiscard]] termios slaveTermios() const;
    // The exclusive mark a terminal's open sets, read and cleared on the
    // device's own slave, as the simulator does.
    [[nodiscard]] bool isExclusive() const;
    void clearExclusive();
    // Bytes written to the program that it has not read yet.
    [[nodiscard]] int unreadByTheProgram() const;

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
