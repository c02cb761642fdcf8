#pragma once

#include <QString>

// Why a port could not be opened or was lost, in words for the user.
struct PortFailure {
    QString portName;   // "COM3"
    QString devicePath; // "/dev/ttyUSB0", empty when no device is known for the port
    QString reason;

    [[nodiscard]] QString message() const;
};

// Finds the real reason an open of `devicePath` failed; the serial library
// often reports only "Unknown error". `libraryReason` is its text, used when
// nothing better can be found.
[[nodiscard]] QString openFailureReason(const QString& devicePath, bool lockRefused,
                                        const QString& libraryReason);
