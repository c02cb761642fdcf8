#pragma once

#include <QSettings>

// The user's choices, remembered across runs in the user's configuration
// folder, under the program's own name whoever starts the window.
[[nodiscard]] inline QSettings userSettings() {
    return QSettings(QStringLiteral("glcdterm"), QStringLiteral("glcdterm"));
}
