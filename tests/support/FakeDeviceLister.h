#pragma once

#include "serial/DeviceLister.h"

// A machine whose serial devices the test sets by hand.
class FakeDeviceLister final : public DeviceLister {
public:
    QList<SerialDevice> devices;

    QList<SerialDevice> list() override { return devices; }
    QString describe(const SerialDevice& device) override {
        return QStringLiteral("test device at ") + device.path;
    }
};
