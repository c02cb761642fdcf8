#pragma once

#include "serial/ComNumbers.h"
#include "serial/DeviceLister.h"
#include "serial/PortDirectory.h"

#include <QByteArrayView>

#include <array>
#include <memory>

// The port probe: whether a port name exists, as of the latest scan of the
// machine's serial devices, and which device each port number opens.
class DetectCom final : public PortDirectory {
public:
    explicit DetectCom(std::unique_ptr<DeviceLister> lister);

    // One listing of the devices: numbers the new ones and describes them once.
    void scan();

    // Greater than zero exactly when the port named `portName` ("COM7") was
    // present in the latest scan; zero for an absent port or a malformed name.
    [[nodiscard]] qint32 GetDefaultCommConfig(QByteArrayView portName) const;

    // Also while the device is away, so that reconnecting finds it where it was;
    // but never a virtual port's link whose pty has gone to someone else.
    [[nodiscard]] QString devicePath(qint16 port) const override;
    // Which device the number was last given to (SerialDevice::identity); empty
    // when it was never given.
    [[nodiscard]] QString identity(qint16 port) const;

    // The device path and what the device says it is, for a tooltip and a
    // screen reader; "PATH: not present" once the device has gone, and empty
    // when the number was never given.
    [[nodiscard]] QString description(qint16 port) const;
    // Why the latest scan passed over a place that could hold ports; empty when it did not.
    [[nodiscard]] QString passedOver() const { return m_lister->passedOver(); }

private:
    std::unique_ptr<DeviceLister> m_lister;
    ComNumbers m_numbers;
    std::array<QString, ComNumbers::lastGiven> m_descriptions;
};
