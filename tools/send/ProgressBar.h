#pragma once

#include <QString>

// The upload's bar for a terminal: "[#######.............] 2048/8192 pixels, 0:27 left",
// drawn over itself.
[[nodiscard]] QString progressBar(int sent, int total, double secondsLeft);
