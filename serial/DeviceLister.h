#pragma once

#include "serial/SerialDevice.h"

#include <QList>

// Lists the serial devices present now. Called once per detection run, so it
// must be cheap; describing a device in detail is a separate, rarer call.
class DeviceLister {
public:
    virtual ~DeviceLister() = default;
    [[nodiscard]] virtual QList<SerialDevice> list() = 0;
    // What the device says it is (product, manufacturer, serial number), for a tooltip.
    [[nodiscard]] virtual QString describe(const SerialDevice& device) = 0;
    // Why a place that could hold ports was passed over in the latest listing,
    // in words for the user; empty when none was.
    [[nodiscard]] virtual QString passedOver() const { return {}; }
};
