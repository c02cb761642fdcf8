#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Why a file is not the BMP taken: the file's name and the reason in words.
struct BmpRefusal {
    QString message;
    // A whole picture of another size, depth or kind, which can be fitted to
    // the display instead.
    bool otherPicture = false;
    // A BMP that nothing takes, neither IMAGE nor the fitting: cut short, or
    // with a header that no reader takes. Every path refuses it in these words.
    bool brokenBmp = false;
};

// Why a file that begins with `head` out of its `fileSize` bytes is not the BMP
// taken; nothing when it is. `head` holds at least one byte more than that BMP,
// or the whole file.
[[nodiscard]] std::optional<BmpRefusal> bmpRefusal(const QString& fileName, const QByteArray& head,
                                                   qint64 fileSize);

// The bitmap text of `fileName` when it is a BMP of the one layout taken; else
// the refusal, in the same words for IMAGE and for the simulator's --show.
[[nodiscard]] Result<QByteArray, BmpRefusal> readBitmapFile(const QString& fileName);
