#pragma once

#include "serial/DeviceLister.h"

#include <memory>

// A machine whose serial devices the test sets by hand.
class FakeDeviceLister final : public DeviceLister {
public:
    QList<SerialDevice> devices;
    QString passedOverReason;

    QList<SerialDevice> list() override { return devices; }
    QString describe(const SerialDevice& device) override {
        return QStringLiteral("test device at ") + device.path;
    }
    QString passedOver() const override { return passedOverReason; }
};

// A machine with one serial device, at `path`.
inline std::unique_ptr<FakeDeviceLister> machineWith(const QString& path) {
    auto machine = std::make_unique<FakeDeviceLister>();
    machine->devices = {SerialDevice{path, {}, false}};
    return machine;
}
