#pragma once

#include <QSize>

// A picture is read no larger than the display needs: in every placement each
// display pixel still covers at least readingDetail × readingDetail of the
// pixels read. The reduction then comes out about a grey level from the one of
// the whole picture (a few levels where a sharp line crosses the border of two
// display pixels), while a camera's photo is read in a small part of its
// memory and time.
constexpr int readingDetail = 16;

// The size to read a picture of `size` at, in the same proportions; `size`
// itself when it is not larger.
[[nodiscard]] QSize readingSize(QSize size);

// What a picture read whole may take, in megabytes: 128 million pixels at 4
// bytes each, as a 24-bit picture is held, where Qt's own limit of 128 MB
// refuses a 48-megapixel photo.
constexpr int pictureMemoryLimitMb = 512;
