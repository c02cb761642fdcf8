#include "image/UploadPicture.h"

#include "image/BitmapText.h"
#include "image/FileAccess.h"
#include "image/PictureFit.h"

std::optional<QByteArray> uploadText(const QString& fileName, const FitOptions& options,
                                     QString& failure) {
    // One byte more than the layout's length: a longer file's header alone tells.
    const FileStart start = readStart(fileName, bmpFileSize + 1);
    if (start.failure) {
        failure = cannotRead(fileName, start.failure->reason);
        return std::nullopt;
    }
    if (layoutMismatch(start.bytes, start.size).isEmpty()) {
        if (auto text = bitmapText(start.bytes))
            return text;
    }
    const QImage picture = readPicture(fileName, failure);
    if (picture.isNull())
        return std::nullopt;
    return fitPicture(picture, options).bitmapText();
}
