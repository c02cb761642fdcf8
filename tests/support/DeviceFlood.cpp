#include "support/DeviceFlood.h"

#include "support/Pty.h"

#include <chrono>

DeviceFlood::DeviceFlood(Pty& device, QByteArray bytes)
    : m_device(device)
    , m_bytes(std::move(bytes))
    , m_thread([this] {
        qsizetype sent = 0;
        while (sent < m_bytes.size() && !m_stop) {
            const qsizetype n = m_device.offer(QByteArrayView(m_bytes).sliced(sent));
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            sent += n;
            m_sent = sent;
        }
    }) {}

DeviceFlood::~DeviceFlood() {
    m_stop = true;
    m_thread.join();
}
