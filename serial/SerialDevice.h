#pragma once

#include <QString>

// One serial device found on the machine.
struct SerialDevice {
    QString path;             // "/dev/ttyUSB0"
    QString byIdLink;         // "/dev/serial/by-id/usb-FTDI_…", empty when the device has none
    bool virtualPort = false; // a link in the virtual port folder

    // The same device across a replug: by its by-id link when it has one, else by its path.
    [[nodiscard]] QString identity() const { return byIdLink.isEmpty() ? path : byIdLink; }
    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};
