#pragma once

#include <QString>

#include <optional>

// The per-user folder where a program that plays a device over a pseudo-terminal
// announces it, one symbolic link per device: $XDG_RUNTIME_DIR/glcdterm/ports,
// or /tmp/glcdterm-<uid>/ports where XDG_RUNTIME_DIR is unset.
[[nodiscard]] QString virtualPortFolderPath();

// The folder when it exists and can be trusted: it and its parent are real
// directories owned by this user and closed to everyone else.
[[nodiscard]] std::optional<QString> trustedVirtualPortFolder();

// The same, creating what is missing with mode 0700 first.
[[nodiscard]] std::optional<QString> createVirtualPortFolder();
