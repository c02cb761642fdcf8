#pragma once

#include "support/PlayedReads.h"

#include "terminal/ConsoleModel.h"
#include "terminal/ConsoleText.h"
#include "terminal/widgets/ConsoleView.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Shows bytes in the console as one read from the device that then goes quiet,
// its lines come at `arrival` (ms since 1970 UTC).
inline void receive(ConsoleModel& console, QByteArrayView bytes,
                    qint64 arrival = QDateTime::currentMSecsSinceEpoch()) {
    inOneRead(bytes, [&console, arrival](std::span<const DeviceLine> lines) {
        console.receive(lines, arrival);
    });
}

inline void receive(const ConsoleView& console, QByteArrayView bytes,
                    qint64 arrival = QDateTime::currentMSecsSinceEpoch()) {
    receive(console.model(), bytes, arrival);
}

// The device's ended lines that the console holds, without their ends, its
// own marker rows left out.
[[nodiscard]] inline QList<QByteArray> receivedLines(const ConsoleModel& console) {
    const LineStore& lines = console.lines();
    QList<QByteArray> received;
    for (qint64 n = lines.first(); n < lines.last(); ++n) {
        if (!console.isMarker(n))
            received.append(lines.content(n).toByteArray());
    }
    return received;
}

[[nodiscard]] inline QList<QByteArray> receivedLines(const ConsoleView& console) {
    return receivedLines(console.model());
}

// The ended lines the console holds, its marker rows among them.
[[nodiscard]] inline qint64 lineCount(const ConsoleModel& console) {
    return console.lines().last() - console.lines().first();
}

[[nodiscard]] inline qint64 lineCount(const ConsoleView& console) {
    return lineCount(console.model());
}

// The whole text as the console shows it in `form`, lines ended by "\n".
[[nodiscard]] inline QString shownText(const ConsoleModel& console, ShownForm form = {}) {
    const LineStore& lines = console.lines();
    const ShownLines shown(lines, form);
    return shownText(shown, {lines.first(), 0}, {lines.last(), shown.length(lines.last())});
}
