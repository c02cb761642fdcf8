#pragma once

#include "support/PlayedReads.h"

#include "terminal/ConsoleView.h"

// Shows bytes in the console as one read from the device that then goes quiet.
inline void receive(ConsoleView& console, QByteArrayView bytes) {
    for (const DeviceLine& line : linesOf(bytes))
        console.receive(line);
}
