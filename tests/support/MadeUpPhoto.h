#pragma once

#include <QImage>

// Smooth gradients under a fine deterministic noise, as a camera's picture has,
// 32-bit RGB as Qt decodes a JPEG. The same size gives the same pixels each time.
[[nodiscard]] QImage madeUpPhoto(int width, int height);
