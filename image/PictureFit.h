#pragma once

#include "image/FitOptions.h"
#include "image/MonoPicture.h"
#include "image/ScaledPicture.h"

#include <QImage>
// A picture of any size and format as the device will show it. The same picture
// and options give the same result on every machine.
[[nodiscard]] MonoPicture fitPicture(const QImage& picture, const FitOptions& options);

// The picture reduced once for each placement and then let go, so that a change
// of any option costs only the background, the threshold and the dithering of
// 128x64 pixels: what the dialog needs to follow its controls at once.
class PictureFitter final {
public:
    explicit PictureFitter(const QImage& picture);

    [[nodiscard]] MonoPicture fit(const FitOptions& options) const;

private:
    ScaledPicture m_fit;
    ScaledPicture m_fill;
    ScaledPicture m_stretch;
};
