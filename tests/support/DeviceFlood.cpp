#include "support/DeviceFlood.h"

#include "support/Pty.h"

DeviceFlood::DeviceFlood(Pty& device, QByteArray bytes)
    : m_device(device)
    , m_bytes(std::move(bytes))
    , m_thread([this] {
        qsizetype sent = 0;
        while (sent < m_bytes.size() && !m_stop) {
            const qsizetype n = m_device.offer(QByteArrayView(m_bytes).sliced(sent));
            // The kernel wakes the sender as soon as there is room, as it wakes a
            // device's blocking write: the rest of a line follows at once.
            if (n == 0)
                m_device.waitWritable(10);
            sent += n;
            m_sent = sent;
        }
    }) {}

DeviceFlood::~DeviceFlood() {
    m_stop = true;
    m_thread.join();
}
