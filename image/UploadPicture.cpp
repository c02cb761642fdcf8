#include "image/UploadPicture.h"

#include "image/BitmapText.h"
#include "image/FileAccess.h"
#include "image/PictureFit.h"

Result<QByteArray> uploadText(const QString& fileName, const FitOptions& options) {
    // One byte more than the layout's length: a longer file's header alone tells.
    const auto start = readStart(fileName, bmpFileSize + 1);
    if (start.failure)
        return {.failure = cannotRead(fileName, start.failure->reason)};
    const auto& [bytes, size] = start.value;
    if (layoutMismatch(bytes, size).isEmpty()) {
        if (auto text = bitmapText(bytes))
            return {.value = std::move(*text)};
    }
    const auto picture = readPicture(fileName);
    if (picture.failure)
        return {.failure = picture.failure};
    return {.value = fitPicture(picture.value, options).bitmapText()};
}
