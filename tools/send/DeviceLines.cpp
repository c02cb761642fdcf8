/*
 * Takes what the port receives, has it cut into lines, offers these to the taker and emits the
 * output in one block per batch. Bytes go from onComm() into the gatherer, which calls put() with
 * lines or parts of lines.
 */
#include "tools/send/DeviceLines.h"

#include "serial/PortCom.h"

#include <utility>

DeviceLines::DeviceLines(PortCom& port, EndedLines::Taker taker, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_ended(std::move(taker)) {
    connect(&m_port, &PortCom::OnComm, this, &DeviceLines::onComm);
}

// As the console takes a read.
void DeviceLines::onComm() {
    if (m_port.CommEvent() != PortCom::Receive)
        return;
    m_lines.gather(m_port.Input());
    m_ended.afterRead(m_lines.endingLine());
    emit arrived();
}

void DeviceLines::put(std::span<const DeviceLine> lines) {
    QByteArray bytes;
    for (const DeviceLine& line : lines) {
        // Asked before the mode is looked at, so that the taker is offered lines whether or not
        // taken ones are left out.
        const bool taken = m_ended.handed(line);
        if (!m_leaveOutTaken) {
            bytes += deviceOutput(line);
            continue;
        }
        if (line.kind == DeviceLine::Kind::MoreEnd)
            continue;
        if (!line.ended()) {
            m_open += line.bytes;
            // Once part of a long line has gone out, m_openShown lets the rest of it out too, even
            // if its end is taken.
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

QByteArray deviceOutput(const DeviceLine& line) {
    if (line.kind == DeviceLine::Kind::MoreEnd)
        return {};
    QByteArray bytes = line.bytes.toByteArray();
    if (line.ended())
        bytes += '\n';
    return bytes;
}
