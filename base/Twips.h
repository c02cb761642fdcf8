#pragma once

#include <QRect>

// Places are kept in twips, as the window was laid out: 15 twips to a pixel at 96 dpi.
constexpr int twipsPerPixel = 15;

[[nodiscard]] constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
            height / twipsPerPixel};
}
