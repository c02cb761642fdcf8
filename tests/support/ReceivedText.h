#pragma once

#include "support/PlayedReads.h"

#include "terminal/ConsoleView.h"

// Shows bytes in the console as one read from the device that then goes quiet.
inline void receive(ConsoleView& console, QByteArrayView bytes) {
    inOneRead(bytes, [&console](const DeviceLine& line) { console.receive(line); });
}
