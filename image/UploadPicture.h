#pragma once

#include "base/Result.h"
#include "image/FitOptions.h"

#include <QByteArray>
#include <QString>

// The bitmap text that SEND IMAGE sends for a picture file: a 128x64 24-bit BMP
// is taken as IMAGE takes it, any other picture is fitted to the display with
// `options` first. The message when the file cannot be read.
[[nodiscard]] Result<QByteArray> uploadText(const QString& fileName, const FitOptions& options);
