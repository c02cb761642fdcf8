#include "image/ScaledPicture.h"

#include <algorithm>

namespace {

constexpr int lumaRed = 299;
constexpr int lumaGreen = 587;
constexpr int lumaBlue = 114;
constexpr int lumaWhite = 255 * (lumaRed + lumaGreen + lumaBlue);
constexpr int opaque = 255;

[[nodiscard]] qint64 rounded(qint64 numerator, qint64 denominator) {
    return (numerator + denominator / 2) / denominator;
}

[[nodiscard]] int atLeastOne(qint64 length) { return int(std::max<qint64>(1, length)); }

// The part of the picture that is used and the part of the display it covers.
struct Mapping {
    QRect source;
    QRect target;
};

[[nodiscard]] Mapping mapping(QSize size, Placement placement) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    const QRect whole(QPoint(0, 0), size);
    const QRect display(0, 0, bitmapWidth, bitmapHeight);
    const bool wider = width * bitmapHeight >= height * bitmapWidth;
    switch (placement) {
    case Placement::Stretch:
        return {whole, display};
    case Placement::Fit: {
        const int w = wider ? bitmapWidth : atLeastOne(rounded(width * bitmapHeight, height));
        const int h = wider ? atLeastOne(rounded(height * bitmapWidth, width)) : bitmapHeight;
        return {whole, QRect((bitmapWidth - w) / 2, (bitmapHeight - h) / 2, w, h)};
    }
    case Placement::Fill: {
        // The middle of the picture, in the display's proportions.
        const int w = wider ? atLeastOne(rounded(height * bitmapWidth, bitmapHeight)) : int(width);
        const int h = wider ? int(height) : atLeastOne(rounded(width * bitmapHeight, bitmapWidth));
        return {QRect((int(width) - w) / 2, (int(height) - h) / 2, w, h), display};
    }
    }
    return {whole, display};
}

// Which source pixels a target pixel covers along one axis, and by how much. With
// `sources` pixels onto `targets`, a target pixel is `sources` units long and a source
// pixel `targets` units, so every overlap is a whole number of units.
struct Span {
    int first = 0;
    std::vector<qint64> weights;
};

[[nodiscard]] std::vector<Span> spans(int sources, int targets) {
    std::vector<Span> result(targets);
    for (int t = 0; t < targets; ++t) {
        const qint64 begin = qint64(t) * sources;
        const qint64 end = begin + sources;
        Span& span = result[t];
        span.first = int(begin / targets);
        for (qint64 s = span.first; s * targets < end; ++s)
            span.weights.push_back(std::min((s + 1) * targets, end) - std::max(s * targets, begin));
    }
    return result;
}

// The three layouts read directly; every other is converted to one of them.
[[nodiscard]] QImage readable(const QImage& picture) {
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    }
}

// Luma times alpha and alpha for `count` pixels of one row from `x`; without
// an alpha channel every pixel is opaque, and alpha is left alone.
void readRow(const QImage& image, int x, int y, int count, std::vector<qint32>& lumaAlpha,
             std::vector<qint32>& alpha) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + x;
    const auto luma = [](QRgb pixel) {
        return lumaRed * qRed(pixel) + lumaGreen * qGreen(pixel) + lumaBlue * qBlue(pixel);
    };
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied: // its colour is already times alpha / 255
        for (int i = 0; i < count; ++i)
            lumaAlpha[i] = luma(line[i]) * opaque;
        break;
    default:
        for (int i = 0; i < count; ++i)
            lumaAlpha[i] = luma(line[i]) * qint32(qAlpha(line[i]));
        break;
    }
    if (image.hasAlphaChannel())
        for (int i = 0; i < count; ++i)
            alpha[i] = qAlpha(line[i]);
}

// The weighted sums of one row's values over each target column.
void reduceRow(const std::vector<Span>& columns, const std::vector<qint32>& values,
               std::vector<qint64>& sums) {
    for (size_t tx = 0; tx < columns.size(); ++tx) {
        const Span& span = columns[tx];
        const qint32* value = values.data() + span.first;
        qint64 sum = 0;
        for (size_t c = 0; c < span.weights.size(); ++c)
            sum += span.weights[c] * value[c];
        sums[tx] = sum;
    }
}

} // namespace

ScaledPicture::ScaledPicture(const QImage& picture, Placement placement) {
    if (picture.isNull())
        return;
    const QImage image = readable(picture);
    const Mapping map = mapping(image.size(), placement);
    const QRect source = map.source;
    m_area = map.target;
    m_weight = qint64(source.width()) * source.height();

    const std::vector<Span> columns = spans(source.width(), m_area.width());
    const std::vector<Span> rows = spans(source.height(), m_area.height());
    m_lumaAlpha.assign(qsizetype(m_area.width()) * m_area.height(), 0);
    m_alpha.assign(m_lumaAlpha.size(), 0);

    const bool withAlpha = image.hasAlphaChannel();
    std::vector<qint32> rowLumaAlpha(source.width());
    std::vector<qint32> rowAlpha(withAlpha ? source.width() : 0);
    std::vector<qint64> columnLumaAlpha(m_area.width());
    std::vector<qint64> columnAlpha(m_area.width());
    int rowRead = -1;
    for (int ty = 0; ty < m_area.height(); ++ty) {
        const Span& rowSpan = rows[ty];
        for (size_t r = 0; r < rowSpan.weights.size(); ++r) {
            // A row on the border of two target rows is reduced once for both.
            if (const int sy = rowSpan.first + int(r); sy != rowRead) {
                readRow(image, source.x(), source.y() + sy, source.width(), rowLumaAlpha, rowAlpha);
                reduceRow(columns, rowLumaAlpha, columnLumaAlpha);
                if (withAlpha)
                    reduceRow(columns, rowAlpha, columnAlpha);
                rowRead = sy;
            }
            const qint64 weight = rowSpan.weights[r];
            qint64* lumaAlpha = m_lumaAlpha.data() + qsizetype(ty) * m_area.width();
            qint64* alpha = m_alpha.data() + qsizetype(ty) * m_area.width();
            for (int tx = 0; tx < m_area.width(); ++tx)
                lumaAlpha[tx] += weight * columnLumaAlpha[tx];
            if (withAlpha)
                for (int tx = 0; tx < m_area.width(); ++tx)
                    alpha[tx] += weight * columnAlpha[tx];
        }
    }
    if (!withAlpha)
        std::fill(m_alpha.begin(), m_alpha.end(), opaque * m_weight);
}

GreyPixels ScaledPicture::grey(Background background, bool invert) const {
    const int backgroundGrey = background == Background::White ? 255 : 0;
    GreyPixels pixels;
    pixels.fill(quint8(backgroundGrey));
    // A pixel is its picture's grey where covered and the background where not.
    const qint64 opaqueAlpha = opaque * m_weight;
    const qint64 scale = qint64(lumaWhite) * m_weight;
    const qint64 backgroundLuma = qint64(backgroundGrey) * (lumaWhite / 255);
    for (int y = 0; y < m_area.height(); ++y) {
        for (int x = 0; x < m_area.width(); ++x) {
            const qsizetype i = qsizetype(y) * m_area.width() + x;
            const qint64 covered =
                invert ? lumaWhite * m_alpha[i] - m_lumaAlpha[i] : m_lumaAlpha[i];
            const qint64 total = covered + backgroundLuma * (opaqueAlpha - m_alpha[i]);
            pixels[pixelIndex(m_area.x() + x, m_area.y() + y)] = quint8(rounded(total, scale));
        }
    }
    return pixels;
}
