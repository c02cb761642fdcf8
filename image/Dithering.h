#pragma once

#include "image/FitOptions.h"
#include "image/GreyPixels.h"
#include "image/MonoPicture.h"

#include <QRect>

// The pixels of `area` made light or dark from their grey. Without dithering a
// grey at or above `threshold` is light. Error diffusion passes each pixel's
// error on to its neighbours in the area only, so that the letterbox stays plain;
// the Bayer matrix shifts the threshold of each pixel by its place in a 4x4 tile.
// Pixels outside `area` are left as they are.
void dither(const GreyPixels& grey, QRect area, int threshold, Dithering dithering,
            MonoPicture& picture);
