#pragma once

#include "sim/SimDevice.h"

#include <QString>
#include <QStringView>

#include <optional>

// What the simulator counted in a run, printed on stderr as it ends, so that a
// script, a test or a benchmark can tell what the device received.
struct ExitCounts : SimStatistics {
    qint64 linesFlooded = 0;
};

[[nodiscard]] QString exitCountsLine(const ExitCounts& counts);
// The counts of the line that exitCountsLine() wrote, wherever it stands in `output`.
[[nodiscard]] std::optional<ExitCounts> findExitCounts(QStringView output);
