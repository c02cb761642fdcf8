#include "sim/ShownPicture.h"

#include "image/BitmapText.h"
#include "image/FileAccess.h"

#include <QFile>

std::optional<QByteArray> readShownPicture(const QString& fileName, QString& error) {
    QFile file;
    if (const auto opened = openWithoutWaiting(file, fileName)) {
        error = cannotRead(fileName, opened->reason);
        return std::nullopt;
    }
    // One byte more than the one length taken tells a longer file.
    const QByteArray bytes = file.read(bmpFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        error = cannotRead(fileName, file.errorString());
        return std::nullopt;
    }
    auto text = bitmapText(bytes);
    if (!text)
        error = QStringLiteral("%1 is not a 128x64 24-bit uncompressed BMP.").arg(fileName);
    return text;
}
