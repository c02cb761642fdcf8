/*
 * Decides for each pixel of an area whether it is dark, and writes that into the picture. dither
 * picks one of two ways: compare judges each pixel by itself, with a plain or a tiled threshold,
 * while diffuse goes row by row and lets the error of earlier pixels change later ones.
 */
#include "image/Dithering.h"

#include <span>
#include <vector>

namespace {

// One neighbour that takes a share of a pixel's error: its offset and weight.
struct Share {
    int dx;
    int dy;
    int weight;
};

// Each weight is a share of divisor. Floyd-Steinberg's weights add up to 16 and
// Jarvis-Judice-Ninke's to 48, so these pass on the whole error, apart from rounding and the
// area's edges.
struct Kernel {
    std::span<const Share> shares;
    int divisor;
};

constexpr Share floydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
// Passes on only six eighths of the error, which keeps light and dark areas clean.
constexpr Share atkinson[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
constexpr Share jarvisJudiceNinke[] = {{1, 0, 7},  {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5},
                                       {0, 1, 7},  {1, 1, 5}, {2, 1, 3},  {-2, 2, 1},
                                       {-1, 2, 3}, {0, 2, 5}, {1, 2, 3},  {2, 2, 1}};

constexpr int bayer4x4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

void diffuse(const GreyPixels& grey, QRect area, int threshold, Kernel kernel,
             MonoPicture& picture) {
    const int width = area.width();
    // Counted from the area's corner, not the display's, hence the separate index.
    std::vector<int> error(qsizetype(width) * area.height(), 0);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const int value =
                grey[pixelIndex(area.x() + x, area.y() + y)] + error[qsizetype(y) * width + x];
            const bool light = value >= threshold;
            picture.setDark(area.x() + x, area.y() + y, !light);
            // Grey 100 at threshold 128 turns dark and leaves 100. Floyd-Steinberg hands on 43,
            // 18, 31 and 6; the division drops the other 2.
            const int left = value - (light ? 255 : 0);
            for (const Share& share : kernel.shares) {
                const int nx = x + share.dx;
                const int ny = y + share.dy;
                // Shares that fall outside the area are lost. No kernel points upwards or back
                // along the row, so ny needs no lower test and no decided pixel is changed.
                if (nx >= 0 && nx < width && ny < area.height())
                    error[qsizetype(ny) * width + nx] += left * share.weight / kernel.divisor;
            }
        }
    }
}

void compare(const GreyPixels& grey, QRect area, int threshold, bool ordered,
             MonoPicture& picture) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The tile's 16 thresholds lie evenly over the greys, each in the middle of its step.
            const int shift = ordered ? 16 * bayer4x4[y % 4][x % 4] - 119 : 0;
            // At threshold 128, tile value 0 makes greys from 9 on light and value 15 only those
            // from 249 on. The tile is placed by display coordinates, which must not be negative.
            picture.setDark(x, y, grey[pixelIndex(x, y)] - shift < threshold);
        }
    }
}

} // namespace

void dither(const GreyPixels& grey, QRect area, int threshold, Dithering dithering,
            MonoPicture& picture) {
    switch (dithering) {
    case Dithering::None:
        return compare(grey, area, threshold, false, picture);
    case Dithering::Bayer4x4:
        return compare(grey, area, threshold, true, picture);
    case Dithering::FloydSteinberg:
        return diffuse(grey, area, threshold, {floydSteinberg, 16}, picture);
    case Dithering::Atkinson:
        return diffuse(grey, area, threshold, {atkinson, 8}, picture);
    case Dithering::JarvisJudiceNinke:
        return diffuse(grey, area, threshold, {jarvisJudiceNinke, 48}, picture);
    }
}
