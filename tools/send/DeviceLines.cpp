#include "tools/send/DeviceLines.h"

#include "serial/PortCom.h"

DeviceLines::DeviceLines(PortCom& port, QObject* parent)
    : QObject(parent)
    , m_port(port) {
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        m_gatherer.takeQuiet(m_toOutput);
        armQuietTimer();
    });
    connect(&m_port, &PortCom::OnComm, this, &DeviceLines::onComm);
}

// As the console takes a read: a read while a part is held is its rest.
void DeviceLines::onComm() {
    if (m_port.CommEvent() != PortCom::Receive)
        return;
    const QByteArray read = m_port.Input();
    if (m_gatherer.holding())
        m_gatherer.restartQuiet();
    m_gatherer.gather(read, m_toOutput);
    armQuietTimer();
    emit arrived();
}

void DeviceLines::armQuietTimer() {
    if (!m_gatherer.holding())
        m_quietTimer.stop();
    else if (!m_quietTimer.isActive())
        m_quietTimer.start(*m_gatherer.untilQuiet());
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
