#pragma once

#include "support/PlayedReads.h"

#include "terminal/ConsoleView.h"

#include <QDateTime>

// Shows bytes in the console as one read from the device that then goes quiet,
// its lines come at `arrival` (ms since 1970 UTC).
inline void receive(ConsoleView& console, QByteArrayView bytes,
                    qint64 arrival = QDateTime::currentMSecsSinceEpoch()) {
    inOneRead(bytes,
              [&console, arrival](const DeviceLine& line) { console.receive(line, arrival); });
}
