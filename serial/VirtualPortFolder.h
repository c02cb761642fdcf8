#pragma once

#include "base/Result.h"

#include <QString>

#include <optional>

// The per-user folder where a program that plays a device over a pseudo-terminal
// announces it, one symbolic link per device: $XDG_RUNTIME_DIR/glcdterm/ports,
// or /tmp/glcdterm-<uid>/ports where XDG_RUNTIME_DIR is unset.
[[nodiscard]] QString virtualPortFolderPath();

// The file that the simulator keeps beside its link `linkName` while it runs,
// ".NAME.owner": it records where the link points, and so tells the
// simulator's own links from those of any other program.
[[nodiscard]] QString virtualPortOwnerFile(const QString& folder, const QString& linkName);

// The folder as a listing finds it: its path when it can be trusted, that is
// when it and its parent are real directories owned by this user and closed
// to everyone else, empty while the folder does not exist; else why it was
// passed over, in words.
using VirtualPortFolderCheck = Result<QString>;
[[nodiscard]] VirtualPortFolderCheck checkVirtualPortFolder();

// The same, creating what is missing with mode 0700 first.
[[nodiscard]] std::optional<QString> createVirtualPortFolder();
