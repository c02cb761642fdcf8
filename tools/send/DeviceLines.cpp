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

void DeviceLines::put(const DeviceLine& line) {
    if (const QByteArray bytes = deviceOutput(line); !bytes.isEmpty())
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
