#include "image/BitmapFile.h"

#include "base/FileAccess.h"
#include "image/BitmapText.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// A picture Qt reads whose header differs from the one layout taken: the wrong
// size, depth or kind. A 128x64 24-bit BMP of the wrong length is broken, not
// another picture, and so is a BMP whose header is cut short. Only the bytes
// already read are looked at, since the file may be a pipe; they hold a BMP's
// header, but not always all that comes before a photo's size.
[[nodiscard]] bool isOtherPicture(const QByteArray& head) {
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && (!head.startsWith("BM") || reader.size().isValid())
           && !layoutMismatch(head, bmpFileSize).isEmpty();
}

} // namespace

std::optional<BmpRefusal> bmpRefusal(const QString& fileName, const QByteArray& head,
                                     qint64 fileSize) {
    const QString mismatch = layoutMismatch(head, fileSize);
    if (mismatch.isEmpty())
        return std::nullopt;
    const bool bmp = head.startsWith("BM");
    if (!isOtherPicture(head))
        return BmpRefusal{notTheBmpTaken(fileName, mismatch), false, bmp};
    // Another BMP that ends before its pixels would be fitted from what Qt makes up.
    if (const QString cut = bmpCutShort(head, fileSize); !cut.isEmpty())
        return BmpRefusal{notTheBmpTaken(fileName, cut), false, true};
    return BmpRefusal{notTheBmpTaken(fileName, mismatch), true, false};
}

Result<QByteArray, BmpRefusal> readBitmapFile(const QString& fileName) {
    // At most one byte more than the one length taken: a longer file's header alone refuses it.
    const auto start = readStart(fileName, bmpFileSize + 1);
    if (!start.ok()) {
        const OpenFailure& failure = start.failure();
        return Failed{BmpRefusal{notTheBmpTaken(
            fileName, failure.directory
                          ? QStringLiteral("it is a directory")
                          : QStringLiteral("it cannot be read (%1)").arg(failure.reason))}};
    }
    const auto& [bytes, size] = start.value();
    if (auto refusal = bmpRefusal(fileName, bytes, size))
        return Failed{std::move(*refusal)};
    auto text = bitmapText(bytes);
    if (!text) {
        // Grown or cut between asking its size and reading it.
        return Failed{BmpRefusal{
            notTheBmpTaken(fileName, QStringLiteral("it changed while it was read")), false, true}};
    }
    return std::move(*text);
}
