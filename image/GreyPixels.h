#pragma once

#include "image/BitmapText.h"

#include <QtGlobal>

#include <array>

// One grey for each pixel of the display, 0 black to 255 white, the top row first.
using GreyPixels = std::array<quint8, bitmapWidth * bitmapHeight>;

[[nodiscard]] constexpr int pixelIndex(int x, int y) { return y * bitmapWidth + x; }
