#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

class Pty;

// The device side of a pty sending `bytes`, as fast as the pty takes them,
// from a thread of its own: as a real device, it goes on while the window is
// busy, and a line never waits on the window's thread to be finished.
class DeviceFlood final {
public:
    DeviceFlood(Pty& device, QByteArray bytes);
    ~DeviceFlood();
    DeviceFlood(const DeviceFlood&) = delete;
    DeviceFlood& operator=(const DeviceFlood&) = delete;

    [[nodiscard]] bool done() const { return m_sent.load() == m_bytes.size(); }
    [[nodiscard]] qsizetype sent() const { return m_sent.load(); }

private:
    Pty& m_device;
    const QByteArray m_bytes;
    std::atomic<qsizetype> m_sent = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
