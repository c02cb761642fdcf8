/*
 * Paints background, border and centred text, each over the last.
 */
#include "app/BuiltInPicture.h"

#include <QPainter>

QPixmap builtInPicture() {
    QPixmap picture(128, 64);
    picture.fill(QColor(0xb8, 0xc8, 0x8c));
    QPainter painter(&picture);
    painter.setPen(QColor(0x30, 0x40, 0x20));
    // A one-pixel outline reaches x + width, so 127 and 63 put it on the last column and row.
    painter.drawRect(0, 0, 127, 63);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("128 x 64"));
    return picture;
}
