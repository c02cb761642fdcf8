#pragma once

// How a picture of any size is made into the display's 128x64 black and white.
enum class Placement {
    Fit,     // the whole picture, letterboxed
    Fill,    // the display covered, the picture cropped
    Stretch, // the whole picture over the whole display, out of proportion
};

// What shows in the letterbox and behind transparent pixels.
enum class Background { White, Black };

enum class Dithering { None, FloydSteinberg, Atkinson, JarvisJudiceNinke, Bayer4x4 };

struct FitOptions {
    Placement placement = Placement::Fit;
    Background background = Background::White;
    // A grey at or above it is light; the dithering shifts its decisions by it.
    int threshold = 128;
    Dithering dithering = Dithering::None;
    // Light and dark of the picture swapped; the background stays as chosen.
    bool invert = false;

    friend bool operator==(const FitOptions&, const FitOptions&) = default;
};
