#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `size`, its frame included, stands beside the window
// `beside` on the screen's `available` area: a small gap away on the first
// side with room, right, below, left or above, level with its top or left
// edge. Where no side has room, the place on the screen, beside it or in a
// corner, that covers the least of it. The corner of the frame it gives.
[[nodiscard]] QPoint placeBeside(const QRect& available, const QRect& beside, const QSize& size);
