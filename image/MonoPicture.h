#pragma once

#include "image/GreyPixels.h"

#include <QByteArray>
#include <QImage>

#include <bitset>

// The picture as the device shows it: each of the 128x64 pixels light or dark.
class MonoPicture final {
public:
    [[nodiscard]] bool isDark(int x, int y) const { return m_dark[pixelIndex(x, y)]; }
    void setDark(int x, int y, bool dark) { m_dark[pixelIndex(x, y)] = dark; }
    [[nodiscard]] int darkCount() const { return int(m_dark.count()); }

    // The 128x64 24-bit BMP in the layout the loader takes, rows bottom-up,
    // light pixels white (255, 255, 255) and dark ones black (0, 0, 0).
    [[nodiscard]] QByteArray bmpFile() const;
    // What the upload sends: the bitmap text of bmpFile().
    [[nodiscard]] QByteArray bitmapText() const;
    // As the preview shows it: what the device draws from bitmapText().
    [[nodiscard]] QImage image() const;

    friend bool operator==(const MonoPicture&, const MonoPicture&) = default;

private:
    std::bitset<bitmapWidth * bitmapHeight> m_dark;
};
