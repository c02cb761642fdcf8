#include "image/ReadingSize.h"

#include "image/BitmapText.h"

#include <algorithm>

QSize readingSize(QSize size) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    const qint64 leastWidth = qint64(bitmapWidth) * readingDetail;
    const qint64 leastHeight = qint64(bitmapHeight) * readingDetail;
    // The side that reaches its least length last sets the scale: a picture wider
    // than the display is cut or letterboxed by its height, a narrower one by its width.
    const bool wider = width * bitmapHeight > height * bitmapWidth;
    if (wider ? height <= leastHeight : width <= leastWidth)
        return size;
    const auto rounded = [](qint64 numerator, qint64 denominator) {
        return int(std::max<qint64>(1, (numerator + denominator / 2) / denominator));
    };
    return wider ? QSize(rounded(width * leastHeight, height), int(leastHeight))
                 : QSize(int(leastWidth), rounded(height * leastWidth, width));
}
