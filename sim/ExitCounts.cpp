/*
 * Writes a run's counts as one line and finds them again in a larger text; the wording and the
 * order of the numbers must stay the same in both functions.
 */
#include "sim/ExitCounts.h"

#include <QRegularExpression>

QString exitCountsLine(const ExitCounts& counts) {
    return QStringLiteral("glcdterm-sim: bytes read %1, commands %2, pixels set %3, ignored %4, "
                          "lines flooded %5")
        .arg(counts.bytesRead)
        .arg(counts.commands)
        .arg(counts.pixelsSet)
        .arg(counts.ignored)
        .arg(counts.linesFlooded);
}

std::optional<ExitCounts> findExitCounts(QStringView output) {
    static const QRegularExpression line(QStringLiteral(
        R"(glcdterm-sim: bytes read (\d+), commands (\d+), pixels set (\d+), ignored (\d+), )"
        R"(lines flooded (\d+))"));
    const auto match = line.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 0 is the whole match, so the counts start at 1.
    const auto count = [&](int n) { return match.capturedView(n).toLongLong(); };
    // The inner braces fill the SimStatistics base in its field order.
    return ExitCounts{{count(1), count(2), count(3), count(4)}, count(5)};
}
