#pragma once

#include "terminal/ShownLines.h"

// The console's form as the user last chose it in its menu, Timestamps and
// Hex, remembered across runs in the settings file.
[[nodiscard]] ShownForm rememberedConsoleForm();
void rememberConsoleForm(ShownForm form);
