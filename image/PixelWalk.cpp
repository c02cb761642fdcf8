/*
 * Walks a bitmap text once to list its dark pixels, and paints the preview from that same list.
 */
#include "image/PixelWalk.h"

#include "image/BitmapText.h"

QList<QPoint> pixelsToDraw(QByteArrayView bitmapText) {
    QList<QPoint> pixels;
    int x = 0;
    int y = 0;
    for (const char ch : bitmapText) {
        // Skipped characters must not advance x, or each line end would shift the following row.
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

QImage drawnPicture(QByteArrayView bitmapText) {
    QImage picture(bitmapWidth, bitmapHeight, QImage::Format_Mono);
    picture.setColor(0, qRgb(255, 255, 255));
    picture.setColor(1, qRgb(0, 0, 0));
    picture.fill(0);
    for (const QPoint pixel : pixelsToDraw(bitmapText)) {
        // The walk sets no limit on y, so a text longer than 64 rows yields points below the
        // picture.
        if (picture.valid(pixel))
            picture.setPixel(pixel, 1);
    }
    return picture;
}
