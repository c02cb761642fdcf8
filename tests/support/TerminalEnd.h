#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// The terminal's side of a simulated port, as a test plays it: opens the
// port's path, writes to it and collects what the device sends as the event
// loop runs.
class TerminalEnd final {
public:
    explicit TerminalEnd(const QString& path);
    ~TerminalEnd();
    TerminalEnd(const TerminalEnd&) = delete;
    TerminalEnd& operator=(const TerminalEnd&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Writes everything, waiting for room while the device reads.
    void write(QByteArrayView bytes);

private:
    void read();

    int m_fd = -1;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
