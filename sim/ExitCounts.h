#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What the simulator counted in a run, printed on stderr as it ends, so that a
// script, a test or a benchmark can tell what the device received.
struct ExitCounts {
    qint64 bytesRead = 0;
    qint64 commands = 0;
    qint64 pixelsSet = 0;
    qint64 ignored = 0;
    qint64 linesFlooded = 0;
};

[[nodiscard]] QString exitCountsLine(const ExitCounts& counts);
// The counts of the line that exitCountsLine() wrote, wherever it stands in `output`.
[[nodiscard]] std::optional<ExitCounts> findExitCounts(QStringView output);
