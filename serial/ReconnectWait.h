#pragma once

#include <QtGlobal>

#include <optional>

// Whether the window waits for a lost device to come back, and what to do at
// each turn. A loss while reconnecting automatically is on starts a wait for
// that port; each detection run while waiting says whether the port is
// present, and the first that finds it asks for the reconnection; one that
// fails waits on for the next run. Choosing anything about the link stops it.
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
    // The device of `port` went while connected.
    [[nodiscard]] Step lost(qint16 port);
    // A detection run while waiting found the port present or not.
    [[nodiscard]] Step detected(bool present);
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
};
