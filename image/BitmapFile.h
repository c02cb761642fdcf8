#pragma once

#include "terminal/Result.h"

#include <QByteArray>
#include <QString>

// The bitmap text of `fileName` when it is a BMP of the one layout taken; else
// the refusal, naming the file and saying why, in the same words for IMAGE and
// for the simulator's --show.
[[nodiscard]] Result<QByteArray> readBitmapFile(const QString& fileName);
