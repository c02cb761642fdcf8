#pragma once

#include "serial/SerialDevice.h"

#include <QList>

#include <array>
#include <optional>

// Gives each serial device a port number, 1 to 16, the first time it is seen,
// and keeps it for the life of the window: a device that goes away keeps its
// number, and gets it back when it returns, even under another path.
class ComNumbers {
public:
    static constexpr qint16 firstPort = 1;
    static constexpr qint16 lastPort = 16;

    // Records the devices present now and numbers the new ones; gives the
    // ports numbered by this call. A device that finds no free number gets none.
    QList<qint16> update(const QList<SerialDevice>& present);

    // Whether the device of `port` was in the latest update.
    [[nodiscard]] bool isPresent(qint16 port) const;
    // The device last seen under `port`; nothing when the number was never given.
    [[nodiscard]] std::optional<SerialDevice> device(qint16 port) const;

private:
    struct Slot {
        SerialDevice device;
        bool present = false;
    };

    [[nodiscard]] const std::optional<Slot>* slotOf(qint16 port) const;

    std::array<std::optional<Slot>, lastPort> m_slots;
};
