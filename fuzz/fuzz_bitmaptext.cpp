// Any file bytes, of any length, through the BMP reduction. Checks that a
// file is accepted exactly when its headers give the one layout taken, read
// here by a checker of its own, and that an accepted file gives 64 rows of
// 128 "0" or "1" and CR LF, each character from the red byte of its pixel.

#include "FuzzCheck.h"

#include "image/BitmapText.h"

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t fileSize = 24630;
constexpr std::size_t pixelStart = 54;
constexpr int width = 128;
constexpr int height = 64;

std::uint32_t littleEndian(const std::vector<std::uint8_t>& file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | file[at + i];
    return value;
}

// The layout as a BMP reader sees it: magic, pixel offset, width, height
// (negative when the rows are stored top-down), bits per pixel, compression.
bool accepted(const std::vector<std::uint8_t>& file) {
    if (file.size() != fileSize || file[0] != 'B' || file[1] != 'M')
        return false;
    const auto storedHeight = std::int32_t(littleEndian(file, 22, 4));
    return littleEndian(file, 10, 4) == pixelStart && littleEndian(file, 18, 4) == width
           && (storedHeight == height || storedHeight == -height) && littleEndian(file, 28, 2) == 24
           && littleEndian(file, 30, 4) == 0;
}

char expectedCharacter(const std::vector<std::uint8_t>& file, int column, int row) {
    const bool bottomUp = std::int32_t(littleEndian(file, 22, 4)) > 0;
    const int storedRow = bottomUp ? height - 1 - row : row;
    const std::size_t red = pixelStart + 3 * (std::size_t(storedRow) * width + column) + 2;
    return file[red] == 0xff ? '1' : '0';
}

void checkFile(const std::vector<std::uint8_t>& file) {
    // Over exactly the file's bytes, so that a read past its end is caught.
    const auto text = bitmapText(QByteArrayView(file.data(), qsizetype(file.size())));
    check(text.has_value() == accepted(file), "accepted exactly when the headers give the layout");
    if (!text)
        return;
    check(text->size() == 8320, "an accepted file gives 8,320 characters");
    for (int row = 0; row < height; ++row) {
        const char* line = text->constData() + row * (width + 2);
        for (int column = 0; column < width; ++column)
            check(line[column] == expectedCharacter(file, column, row),
                  "each character is 1 for a red byte of 255 and 0 otherwise");
        check(line[width] == '\r' && line[width + 1] == '\n', "each row ends with CR LF");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    checkFile(file);
    // The input repeated to the one length taken, so that short inputs also
    // reach the accepted files.
    if (size == 0 || size == fileSize)
        return 0;
    std::vector<std::uint8_t> repeated(fileSize);
    for (std::size_t i = 0; i < fileSize; ++i)
        repeated[i] = data[i % size];
    checkFile(repeated);
    return 0;
}
