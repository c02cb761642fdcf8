/*
 * Computes each pixel from its position plus one noise value shared by the three colours, which a
 * generator with a fixed seed advances in row order.
 */
#include "MadeUpPhoto.h"

#include <algorithm>

QImage madeUpPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15.
            const int noise = int(seed >> 27) - 16;
            const int r = std::clamp(x * 255 / width + noise, 0, 255);
            const int g = std::clamp(y * 255 / height + noise, 0, 255);
            const int b = std::clamp((x + y) * 255 / (width + height) + noise, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}
