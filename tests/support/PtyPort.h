#pragma once

#include "serial/Link.h"
#include "serial/PortCom.h"
#include "serial/PortDirectory.h"
#include "support/Pty.h"

// Names one device for every port number.
class FixedDirectory final : public PortDirectory {
public:
    explicit FixedDirectory(QString path)
        : m_path(std::move(path)) {}
    [[nodiscard]] QString devicePath(qint16) const override { return m_path; }

private:
    QString m_path;
};

// The serial control set up as the window sets it, on a pty that plays the device.
struct PtyPort {
    PtyPort() { applyLinkSettings(port); }

    [[nodiscard]] bool open() { return port.setPortOpen(true).ok(); }

    Pty device;
    FixedDirectory directory{device.slavePath()};
    PortCom port{directory};
};
