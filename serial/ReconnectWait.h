#pragma once

#include <QString>

#include <optional>

// Whether the window waits for a lost device to come back, and what to do at
// each turn. A loss while reconnecting automatically is on starts a wait for
// that port and the device it had; each detection run while waiting says
// whether the port is present and which device has it now, and the first that
// finds the same device there asks for the reconnection; one that fails waits
// on for the next run. Choosing anything about the link stops it.
// A device is the same by SerialDevice::identity: an adapter by its by-id name,
// a virtual port by its link's name. A simulator started again under its name
// makes a new link, and counts as the same device, as an adapter plugged in
// again does: only the user's own programs can make a link in the folder, and
// the name is theirs to give. A link whose pty went to someone else is no
// device at all, so it is never found present.
class ReconnectWait final {
public:
    enum class Step : quint8 {
        Nothing,
        Report,      // tell the user that the device was lost, as without waiting
        Wait,        // say that the device was lost and is waited for
        Reconnect,   // open the port again
        Reconnected, // say that it is back
    };

    void setEnabled(bool enabled);
    [[nodiscard]] bool enabled() const { return m_enabled; }
    // `device`, the device of `port`, went while connected.
    [[nodiscard]] Step lost(qint16 port, const QString& device);
    // A detection run while waiting found the port present or not, and `device` under its number.
    [[nodiscard]] Step detected(bool present, const QString& device);
    // How the reconnection that Reconnect asked for went.
    [[nodiscard]] Step reconnected(bool opened);
    // The user chose Connect or Disconnect, another port, or Exit.
    void stop() { m_state = State::Idle; }
    // The port waited for; nothing while no wait runs.
    [[nodiscard]] std::optional<qint16> waitingFor() const;

private:
    enum class State : quint8 { Idle, Waiting, Reconnecting };

    bool m_enabled = false;
    State m_state = State::Idle;
    qint16 m_port = 0;
    QString m_device;
};
