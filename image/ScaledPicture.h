#pragma once

#include "image/FitOptions.h"
#include "image/GreyPixels.h"

#include <QImage>
#include <QRect>

#include <vector>

// A picture of any size reduced to the display for one placement, by the area
// each display pixel covers. It keeps exact sums of grey under alpha and of
// alpha, so that the background and the inversion are applied afterwards with
// the result they would have had before the reduction, and the picture itself
// is no longer needed.
//
// Grey is the Rec. 601 luma, 299 R + 587 G + 114 B in thousandths, and all of
// the arithmetic is on integers, so every machine gets the same result.
class ScaledPicture final {
public:
    ScaledPicture(const QImage& picture, Placement placement);

    // Where the picture lies on the display; outside it is the letterbox.
    [[nodiscard]] QRect area() const { return m_area; }
    [[nodiscard]] GreyPixels grey(Background background, bool invert) const;

private:
    QRect m_area;
    qint64 m_weight = 1; // the sum of the weights of each display pixel
    // For each pixel of the area, row by row: the sums of luma times alpha and of alpha.
    std::vector<qint64> m_lumaAlpha;
    std::vector<qint64> m_alpha;
};
