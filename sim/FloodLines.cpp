/*
 * Adds whole lines until the size is reached, so the result can exceed `atLeast` by up to 81
 * bytes.
 */
#include "sim/FloodLines.h"

QByteArray floodLines(QRandomGenerator& random, qsizetype atLeast) {
    constexpr char firstPrintable = ' ';
    constexpr char lastPrintable = '~';
    QByteArray lines;
    lines.reserve(atLeast + floodLineMaxLength + 2);
    while (lines.size() < atLeast) {
        // bounded() leaves out its upper end, hence the + 1.
        const auto length = random.bounded(1, int(floodLineMaxLength) + 1);
        for (int i = 0; i < length; ++i)
            lines.append(char(random.bounded(int(firstPrintable), int(lastPrintable) + 1)));
        lines.append("\r\n");
    }
    return lines;
}
