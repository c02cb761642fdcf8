/*
 * Reduces a picture for one placement, then turns its greys into light and dark pixels. The single
 * conversion and the reusable fitter both end in render(), so equal options give equal pictures
 * either way.
 */
#include "image/PictureFit.h"

#include "image/Dithering.h"

namespace {

[[nodiscard]] MonoPicture render(const ScaledPicture& scaled, const FitOptions& options) {
    // Starts all light, so only a black background needs filling in. The fill must precede the
    // dithering, or it would blot out the picture.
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
    : m_fit(picture, Placement::Fit)
    , m_fill(picture, Placement::Fill)
    , m_stretch(picture, Placement::Stretch) {}

// Placement alone selects the stored reduction; the other options take effect in render().
MonoPicture PictureFitter::fit(const FitOptions& options) const {
    switch (options.placement) {
    case Placement::Fill:
        return render(m_fill, options);
    case Placement::Stretch:
        return render(m_stretch, options);
    case Placement::Fit:
        break;
    }
    return render(m_fit, options);
}
