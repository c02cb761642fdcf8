/*
 * Turns received port bytes into output. Each receive event feeds the port's input to the
 * gatherer, whose callback put() converts a batch of lines with deviceOutput() and emits it as one
 * block.
 */
#include "tools/send/DeviceLines.h"

#include "serial/PortCom.h"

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
    emit arrived();
}

void DeviceLines::put(std::span<const DeviceLine> lines) {
    QByteArray bytes;
    for (const DeviceLine& line : lines)
        bytes += deviceOutput(line);
    // A batch of nothing but MoreEnd adds no bytes, and then no signal goes out.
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
