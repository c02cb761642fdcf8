#pragma once

#include <QPixmap>

// What the preview shows before the first picture is loaded: an empty 128x64
// display with its size written on it.
[[nodiscard]] QPixmap builtInPicture();
