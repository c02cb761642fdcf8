#pragma once

#include <QImage>
#include <QString>

// A 128x64 picture with something in every part of it: a border, circles,
// text and a band whose red byte is 255, so it stays blank on the display.
// Pictures of different `seed`s differ.
[[nodiscard]] QImage testPicture(int seed = 0);

// Whether the simulator's PNG of its display shows `picture` as the device
// draws it: dark exactly where the picture's red byte is below 255.
[[nodiscard]] bool displayShows(const QString& png, const QImage& picture);
// How many pixels of the PNG differ from `picture` so; -1 while the PNG cannot be read.
[[nodiscard]] int displayDifference(const QString& png, const QImage& picture);
