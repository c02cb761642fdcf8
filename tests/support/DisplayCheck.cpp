/*
 * Draws a test picture and counts the pixels where the simulator's PNG disagrees with one.
 * displayShows holds only for a count of 0, so the -1 for an unreadable PNG or another size fails
 * it.
 */
#include "DisplayCheck.h"

#include <QPainter>

QImage testPicture(int seed) {
    QImage picture(128, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 127, 63);
    painter.setBrush(QColor(40, 90, 200));
    // Seeds 40 apart put the circle in the same place; only the number drawn tells 0 from 40.
    painter.drawEllipse(QRect(4 + seed % 40, 8, 40, 40));
    painter.fillRect(QRect(60, 6, 20, 52), QColor(255, 200, 0));
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRect(50, 20, 76, 30), Qt::AlignCenter, QString::number(seed));
    return picture;
}

int displayDifference(const QString& png, const QImage& picture) {
    const QImage display(png);
    if (display.size() != picture.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += (qGray(display.pixel(x, y)) < 128) != (qRed(picture.pixel(x, y)) < 255);
    return differing;
}

bool displayShows(const QString& png, const QImage& picture) {
    return displayDifference(png, picture) == 0;
}
