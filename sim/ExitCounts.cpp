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
    return ExitCounts{match.capturedView(1).toLongLong(), match.capturedView(2).toLongLong(),
                      match.capturedView(3).toLongLong(), match.capturedView(4).toLongLong(),
                      match.capturedView(5).toLongLong()};
}
