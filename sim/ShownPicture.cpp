#include "sim/ShownPicture.h"

#include "image/BitmapText.h"
#include "image/FileAccess.h"

std::optional<QByteArray> readShownPicture(const QString& fileName, QString& error) {
    // One byte more than the one length taken tells a longer file.
    const FileStart start = readStart(fileName, bmpFileSize + 1);
    if (start.failure) {
        error = cannotRead(fileName, start.failure->reason);
        return std::nullopt;
    }
    auto text = bitmapText(start.bytes);
    if (!text)
        error = QStringLiteral("%1 is not a 128x64 24-bit uncompressed BMP.").arg(fileName);
    return text;
}
