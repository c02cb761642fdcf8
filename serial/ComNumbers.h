#pragma once

#include "serial/SerialDevice.h"

#include <QList>

#include <array>
#include <optional>

// Gives each serial device a port number, 1 to 15, the first time it is seen,
// and keeps it for the life of the window: a device that goes away keeps its
// number, and gets it back when it returns, even under another path. Only
// when every number is taken does a new device take the number of the device
// that has been gone longest; a device that is present keeps its number.
class ComNumbers {
public:
    static constexpr qint16 firstPort = 1;
    // The probe asks for ports up to 16; numbers are given up to 15, the last
    // port with a menu entry, so 16 never names a device.
    static constexpr qint16 lastPort = 16;
    static constexpr qint16 lastGiven = 15;

    // Records the devices present now and numbers the new ones; gives the
    // ports numbered by this call. A device that finds no number gets none.
    QList<qint16> update(const QList<SerialDevice>& present);

    // Whether the device of `port` was in the latest update.
    [[nodiscard]] bool isPresent(qint16 port) const;
    // The device last seen under `port`; nothing when the number was never given.
    [[nodiscard]] std::optional<SerialDevice> device(qint16 port) const;

private:
    struct Slot {
        SerialDevice device;
        bool present = false;
        quint64 lastSeen = 0; // the update that last found the device
    };

    [[nodiscard]] const std::optional<Slot>* slotOf(qint16 port) const;
    // A number for a new device: a free one, else the one gone longest.
    [[nodiscard]] std::optional<size_t> slotForNewDevice() const;

    std::array<std::optional<Slot>, lastGiven> m_slots;
    quint64 m_updates = 0;
};
