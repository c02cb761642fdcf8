#include "sim/FloodLines.h"

QByteArray floodLines(QRandomGenerator& random, qsizetype atLeast) {
    constexpr char kFirstPrintable = ' ';
    constexpr char kLastPrintable = '~';
    QByteArray lines;
    lines.reserve(atLeast + kFloodLineMaxLength + 2);
    while (lines.size() < atLeast) {
        const auto length = random.bounded(1, int(kFloodLineMaxLength) + 1);
        for (int i = 0; i < length; ++i)
            lines.append(char(random.bounded(int(kFirstPrintable), int(kLastPrintable) + 1)));
        lines.append("\r\n");
    }
    return lines;
}
