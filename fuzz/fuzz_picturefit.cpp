// Pictures of any size, format and pixels through the converter, with any
// options. Checks that the result is a BMP the loader takes, with black and
// white pixels only and the same bitmap text; that the letterbox is the
// background; that the fitter, which reduces once for every placement, gives
// the converter's answer; and that a plain picture stays plain.

#include "FuzzCheck.h"

#include "image/BitmapText.h"
#include "image/PictureFit.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QImage>

#include <cstdint>

namespace {

constexpr QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_Grayscale8, QImage::Format_RGB888};

QImage pictureFrom(FuzzedDataProvider& data) {
    const int width = data.ConsumeIntegralInRange(1, 300);
    const int height = data.ConsumeIntegralInRange(1, 300);
    QImage image(width, height, data.PickValueInArray(formats));
    const std::vector<std::uint8_t> pixels = data.ConsumeBytes<std::uint8_t>(4096);
    const qsizetype line = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        uchar* bytes = image.scanLine(y);
        for (qsizetype x = 0; x < line; ++x)
            bytes[x] = pixels.empty() ? 0 : pixels[(y * line + x) % pixels.size()];
    }
    // Premultiplied colour may not exceed its alpha.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int a = qAlpha(line[x]);
                line[x] = qRgba(qMin(qRed(line[x]), a), qMin(qGreen(line[x]), a),
                                qMin(qBlue(line[x]), a), a);
            }
        }
    return image;
}

FitOptions optionsFrom(FuzzedDataProvider& data) {
    FitOptions options;
    options.placement = Placement(data.ConsumeIntegralInRange(0, 2));
    options.background = Background(data.ConsumeIntegralInRange(0, 1));
    options.threshold = data.ConsumeIntegralInRange(0, 255);
    options.dithering = Dithering(data.ConsumeIntegralInRange(0, 4));
    options.invert = data.ConsumeBool();
    return options;
}

void checkResult(const MonoPicture& result, const QImage& picture, const FitOptions& options) {
    const QByteArray bmp = result.bmpFile();
    check(bmp.size() == bmpFileSize, "the BMP has the one length taken");
    for (qsizetype i = 54; i < bmp.size(); i += 3) {
        const auto value = quint8(bmp[i]);
        check((value == 0 || value == 255) && bmp[i + 1] == bmp[i] && bmp[i + 2] == bmp[i],
              "every pixel is black or white");
    }
    const auto text = bitmapText(bmp);
    check(text.has_value(), "the loader takes the BMP");
    check(*text == result.bitmapText(), "the bitmap text is the BMP's");
    check(text->count('0') == result.darkCount(), "the dark pixels are the text's zeros");

    const QRect area = ScaledPicture(picture, options.placement).area();
    check(QRect(0, 0, 128, 64).contains(area) && !area.isEmpty(),
          "the picture lies on the display");
    const bool darkBackground = options.background == Background::Black;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (!area.contains(x, y))
                check(result.isDark(x, y) == darkBackground, "the letterbox is the background");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const FitOptions options = optionsFrom(data);
    const QImage picture = pictureFrom(data);
    const MonoPicture result = fitPicture(picture, options);
    checkResult(result, picture, options);
    check(PictureFitter(picture).fit(options) == result, "the fitter gives the converter's answer");

    // One grey all over, undithered: every pixel of the picture is its grey against the threshold.
    QImage plain(picture.size(), QImage::Format_RGB32);
    const int grey = options.threshold;
    plain.fill(qRgb(grey, grey, grey));
    FitOptions undithered = options;
    undithered.dithering = Dithering::None;
    undithered.invert = false;
    const MonoPicture flat = fitPicture(plain, undithered);
    const QRect area = ScaledPicture(plain, options.placement).area();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            check(!flat.isDark(x, y), "a plain grey at the threshold is light everywhere");
    return 0;
}
