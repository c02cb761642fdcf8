#include "image/PixelWalk.h"

#include "image/BitmapText.h"

QList<QPoint> pixelsToDraw(QByteArrayView bitmapText) {
    QList<QPoint> pixels;
    int x = 0;
    int y = 0;
    for (const char ch : bitmapText) {
        if (ch != '0' && ch != '1')
            continue;
        if (ch == '0')
            pixels.append(QPoint(x, y));
        if (++x == bitmapWidth) {
            x = 0;
            ++y;
        }
    }
    return pixels;
}
