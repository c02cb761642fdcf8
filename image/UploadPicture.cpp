#include "image/UploadPicture.h"

#include "image/BitmapFile.h"
#include "image/PictureFile.h"
#include "image/PictureFit.h"

Result<QByteArray> uploadText(const QString& fileName, const FitOptions& options) {
    if (auto bmp = readBitmapFile(fileName); bmp.ok())
        return std::move(bmp).value();
    // Any other file is a picture to fit, or says why it cannot be read: a
    // broken BMP as IMAGE says it.
    const auto picture = readPicture(fileName);
    if (!picture.ok())
        return Failed{picture.failure()};
    return fitPicture(picture.value(), options).bitmapText();
}
