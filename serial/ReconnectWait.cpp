#include "serial/ReconnectWait.h"

void ReconnectWait::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        stop();
}

ReconnectWait::Step ReconnectWait::lost(qint16 port, const QString& device) {
    if (!m_enabled)
        return Step::Report;
    m_state = State::Waiting;
    m_port = port;
    m_device = device;
    return Step::Wait;
}

// When every number is taken, a new device takes the number of the one gone
// longest: the port is present again, with another device behind it.
ReconnectWait::Step ReconnectWait::detected(bool present, const QString& device) {
    if (m_state != State::Waiting || !present || device != m_device)
        return Step::Nothing;
    m_state = State::Reconnecting;
    return Step::Reconnect;
}

// A device just plugged in may not open at once (its node's rights are set a
// moment later): the next run tries again.
ReconnectWait::Step ReconnectWait::reconnected(bool opened) {
    if (m_state != State::Reconnecting)
        return Step::Nothing;
    m_state = opened ? State::Idle : State::Waiting;
    return opened ? Step::Reconnected : Step::Nothing;
}

std::optional<qint16> ReconnectWait::waitingFor() const {
    if (m_state == State::Idle)
        return std::nullopt;
    return m_port;
}
