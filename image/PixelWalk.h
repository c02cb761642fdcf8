#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QPoint>

// The pixels to draw for a bitmap text: every "0", in reading order, with its
// column and row. Characters other than "0" and "1" (the CR LF after each row)
// are passed over; the row changes after every 128 pixels.
[[nodiscard]] QList<QPoint> pixelsToDraw(QByteArrayView bitmapText);

// The display after an upload of `bitmapText`, as a preview shows it: the
// pixels drawn black, the rest white. Greys and colours are already reduced
// to the two values the device has.
[[nodiscard]] QImage drawnPicture(QByteArrayView bitmapText);
