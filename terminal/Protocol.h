#pragma once

#include <QByteArray>

// "30" CR: tells the device that pixel commands follow.
[[nodiscard]] QByteArray imageStart();
// "5", x + 97, y + 97, "1", CR: draws the pixel in column x, row y.
[[nodiscard]] QByteArray pixelCommand(int x, int y);
