#pragma once

#include "terminal/Result.h"

#include <QByteArray>
#include <QString>

// Why a file is not the BMP taken: the file's name and the reason in words.
// otherPicture: a picture of another size, depth or kind, which can be fitted
// to the display instead.
struct BmpRefusal {
    QString message;
    bool otherPicture = false;
};

// The bitmap text of `fileName` when it is a BMP of the one layout taken; else
// the refusal, in the same words for IMAGE and for the simulator's --show.
[[nodiscard]] Result<QByteArray, BmpRefusal> readBitmapFile(const QString& fileName);
