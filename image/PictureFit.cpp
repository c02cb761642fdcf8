#include "image/PictureFit.h"

#include "image/Dithering.h"

namespace {

[[nodiscard]] MonoPicture render(const ScaledPicture& scaled, const FitOptions& options) {
    MonoPicture picture;
    // The letterbox is the background whatever the threshold: it is not part of the picture.
    if (options.background == Background::Black)
        for (int y = 0; y < bitmapHeight; ++y)
            for (int x = 0; x < bitmapWidth; ++x)
                picture.setDark(x, y, true);
    dither(scaled.grey(options.background, options.invert), scaled.area(), options.threshold,
           options.dithering, picture);
    return picture;
}

} // namespace

MonoPicture fitPicture(const QImage& picture, const FitOptions& options) {
    return render(ScaledPicture(picture, options.placement), options);
}

PictureFitter::PictureFitter(const QImage& picture)
    : m_scaled{ScaledPicture(picture, Placement::Fit), ScaledPicture(picture, Placement::Fill),
               ScaledPicture(picture, Placement::Stretch)} {}

MonoPicture PictureFitter::fit(const FitOptions& options) const {
    return render(m_scaled[size_t(options.placement)], options);
}
