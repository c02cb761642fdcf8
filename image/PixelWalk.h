#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPoint>

// The pixels to draw for a bitmap text: every "0", in reading order, with its
// column and row. Characters other than "0" and "1" (the CR LF after each row)
// are passed over; the row changes after every 128 pixels.
[[nodiscard]] QList<QPoint> pixelsToDraw(QByteArrayView bitmapText);
