#pragma once

#include "base/Result.h"

#include <QImage>
#include <QString>

// The picture in a file of any format Qt reads, turned upright as its camera
// says, at no more than its readingSize, for every path that fits a picture to
// the display; the message when it cannot be read. It is refused, in these
// words whichever path reads it, when it is:
// - a BMP that IMAGE neither takes nor offers to fit, in IMAGE's words (bmpRefusal);
// - too large to hold, whatever its format and depth: "it is too large (W×H pixels)";
// - cut short, as its decoder tells: "it is cut short: " and the decoder's words.
[[nodiscard]] Result<QImage> readPicture(const QString& fileName);
