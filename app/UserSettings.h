#pragma once

#include <QSettings>

#include <memory>

// The user's choices, remembered across runs in the user's configuration
// folder, under the program's own name whoever starts the window.
[[nodiscard]] inline std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(QStringLiteral("glcdterm"), QStringLiteral("glcdterm"));
}
