#include "image/PictureFile.h"

#include "base/FileAccess.h"
#include "image/BitmapFile.h"
#include "image/BitmapText.h"
#include "image/DecoderWatch.h"
#include "image/ReadingSize.h"

#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace {

// Raised once, before any thread reads a picture: the limit is shared by every reader.
void raisePictureMemoryLimit() { QImageReader::setAllocationLimit(pictureMemoryLimitMb); }
Q_CONSTRUCTOR_FUNCTION(raisePictureMemoryLimit)

// Whether holding the picture whole takes more than a read may: at 4 bytes a
// pixel, as it is held to be scaled, or more when its decoder holds more, as
// it does a 16-bit PNG.
[[nodiscard]] bool tooLargeToHold(QSize size, QImage::Format format) {
    const qint64 bytesPerPixel = std::max(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    return qint64(size.width()) * size.height() * bytesPerPixel
           > qint64(pictureMemoryLimitMb) * 1024 * 1024;
}

// A reason as the end of a sentence: Qt's words begin with a capital.
[[nodiscard]] QString asReason(QString words) {
    if (words.size() > 1 && !words[1].isUpper())
        words[0] = words[0].toLower();
    return words;
}

} // namespace

Result<QImage> readPicture(const QString& fileName) {
    QFile file;
    if (const auto opened = openWithoutWaiting(file, fileName); !opened.ok())
        return Failed{cannotRead(fileName, opened.failure().reason)};
    // Qt would call it an unsupported format.
    if (!file.isSequential() && file.size() == 0)
        return Failed{cannotRead(fileName, QStringLiteral("the file is empty"))};
    // Peeked, so that a pipe is read once: the bytes stay for the decoder.
    if (const QByteArray head = file.peek(bmpFileSize + 1); head.startsWith("BM")) {
        const qint64 size = file.isSequential() ? head.size() : file.size();
        if (const auto refusal = bmpRefusal(fileName, head, size); refusal && refusal->brokenBmp)
            return Failed{refusal->message};
    }
    DecoderWatch watch(file);
    QImageReader reader(&watch);
    reader.setAutoTransform(true);
    // The size is that of the picture as stored; it is turned upright after the read.
    const QSize stored = reader.size();
    const QImage::Format format = reader.imageFormat();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    if (const QSize reduced = readingSize(upright); stored.isValid() && reduced != upright)
        reader.setScaledSize(turned ? reduced.transposed() : reduced);
    QImage picture = reader.read();
    const bool failed = picture.isNull();
    if (failed && stored.isValid() && tooLargeToHold(stored, format))
        return Failed{cannotRead(fileName, QStringLiteral("it is too large (%1×%2 pixels)")
                                               .arg(upright.width())
                                               .arg(upright.height()))};
    // A decoder that asked past the end and then failed or warned had too few
    // bytes; a file of no format Qt knows had no decoder, only a look at its start.
    if (watch.askedPastEnd() && reader.error() != QImageReader::UnsupportedFormatError
        && (failed || !watch.warnings().isEmpty())) {
        const QString words =
            watch.warnings().isEmpty() ? reader.errorString() : watch.warnings().last();
        return Failed{
            cannotRead(fileName, QStringLiteral("it is cut short: %1").arg(asReason(words)))};
    }
    if (failed)
        return Failed{cannotRead(fileName, asReason(reader.errorString()))};
    return picture;
}
