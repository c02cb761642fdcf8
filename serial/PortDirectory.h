#pragma once

#include <QString>

// Tells which device a port number names, so that opening "COMn" opens it.
class PortDirectory {
public:
    virtual ~PortDirectory() = default;
    // The device path of port `port`, or an empty string when none is known.
    [[nodiscard]] virtual QString devicePath(qint16 port) const = 0;
};
