#pragma once

#include "serial/PortCom.h"
#include "serial/PortDirectory.h"
#include "support/Pty.h"

// Names the pty's program side for every port number.
class PtyDirectory final : public PortDirectory {
public:
    explicit PtyDirectory(const Pty& pty)
        : m_pty(pty) {}
    [[nodiscard]] QString devicePath(qint16) const override { return m_pty.slavePath(); }

private:
    const Pty& m_pty;
};

// The serial control set up as the program sets it, on a pty that plays the device.
struct PtyPort {
    PtyPort() {
        port.setHandshaking(PortCom::RtsCts);
        port.setRThreshold(1);
        port.setRTSEnable(true);
        port.setSettings(QStringLiteral("115200,n,8,1"));
        port.setSThreshold(1);
    }

    [[nodiscard]] bool open() { return !port.setPortOpen(true).has_value(); }

    Pty device;
    PtyDirectory directory{device};
    PortCom port{directory};
};
