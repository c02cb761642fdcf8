#pragma once

#include "image/FitOptions.h"

class QSettings;

// The fit dialog's options as the user left them, kept for the next picture and
// the next run. A value that is missing or out of range reads as the default.
[[nodiscard]] FitOptions savedFitOptions(const QSettings& settings);
void saveFitOptions(QSettings& settings, const FitOptions& options);
