#include "tools/send/DeviceLines.h"

#include "serial/PortCom.h"

#include <utility>

DeviceLines::DeviceLines(PortCom& port, QObject* parent)
    : QObject(parent)
    , m_port(port) {
    connect(&m_port, &PortCom::OnComm, this, &DeviceLines::onComm);
}

// As the console takes a read.
void DeviceLines::onComm() {
    if (m_port.CommEvent() != PortCom::Receive)
        return;
    m_lines.gather(m_port.Input());
    if (!m_offeredEarly) {
        if (const auto line = m_lines.endingLine()) {
            m_offeredEarly = true;
            m_takenEarly = m_taker(*line);
        }
    }
    emit arrived();
}

void DeviceLines::put(std::span<const DeviceLine> lines) {
    QByteArray bytes;
    for (const DeviceLine& line : lines) {
        const bool taken = offer(line);
        if (!m_leaveOutTaken) {
            bytes += deviceOutput(line);
            continue;
        }
        if (line.kind == DeviceLine::Kind::MoreEnd)
            continue;
        if (!line.ended()) {
            m_open += line.bytes;
            if (m_open.size() >= LineGatherer::fullSize) {
                bytes += std::exchange(m_open, {});
                m_openShown = true;
            }
            continue;
        }
        if (!taken || m_openShown)
            bytes += std::exchange(m_open, {}) + deviceOutput(line);
        m_open.clear();
        m_openShown = false;
    }
    if (!bytes.isEmpty())
        emit output(bytes);
}

// Only a line whose every byte is known is offered: one that came in parts
// is known while it stays below the gatherer's fullSize.
bool DeviceLines::offer(const DeviceLine& line) {
    if (line.kind == DeviceLine::Kind::MoreEnd || !line.ended()
        || line.before != line.earlier.size())
        return false;
    // The gatherer hands on the line held at its CR before any other.
    if (std::exchange(m_offeredEarly, false))
        return m_takenEarly;
    if (line.before == 0)
        return m_taker(line.bytes);
    return m_taker(line.earlier.toByteArray().append(line.bytes));
}

QByteArray deviceOutput(const DeviceLine& line) {
    if (line.kind == DeviceLine::Kind::MoreEnd)
        return {};
    QByteArray bytes = line.bytes.toByteArray();
    if (line.ended())
        bytes += '\n';
    return bytes;
}
