// Any bytes from the line, in any pieces, into the simulated device. Checks
// its display, replies and counts against a model of the device written here
// from what the device is documented to do.

#include "FuzzCheck.h"

#include "sim/SimDevice.h"

#include <QByteArray>
#include <QImage>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int width = 128;
constexpr int height = 64;
// A line of exactly 32,766 bytes is still executed; with one byte more it is counted as ignored.
constexpr qsizetype longestCommand = 32766;

std::array<uchar, width * height> blank() {
    std::array<uchar, width * height> display;
    display.fill(SimDevice::unlitGray);
    return display;
}

// The device by its documentation: a command is the bytes up to CR, and an
// LF right after a CR is dropped.
class DeviceModel final {
public:
    // The unfinished line and the CR flag outlive the call, so a command may be cut anywhere: 3 in
    // one piece and 0 CR in the next still clear the display. Bytes after the last CR wait without
    // being counted as a command.
    SimDevice::Reaction receive(QByteArrayView bytes) {
        SimDevice::Reaction reaction;
        m_statistics.bytesRead += bytes.size();
        for (const char byte : bytes) {
            // Kept before the flag is overwritten, since the test below asks about the previous
            // byte. In CR LF LF the first LF is dropped and resets the flag, so the second joins
            // the next command.
            const bool afterCr = m_afterCr;
            m_afterCr = byte == '\r';
            if (byte == '\r') {
                execute(reaction);
                m_line.clear();
            } else if (!(byte == '\n' && afterCr)) {
                m_line += byte;
            }
        }
        return reaction;
    }

    // The caller must keep x and y on the display: the index is not checked here.
    [[nodiscard]] bool isLit(int x, int y) const {
        return m_display[std::size_t(y * width + x)] == SimDevice::litGray;
    }
    // One byte a pixel, row after row, as the display holds them.
    [[nodiscard]] const uchar* row(int y) const { return m_display.data() + y * width; }
    [[nodiscard]] const SimStatistics& statistics() const { return m_statistics; }

private:
    // Each CR counts as a command, even one that ends up ignored. 30 and 0 match whole lines only,
    // so 300 falls through to the ? reply, while a line starting with 5 either lights a pixel or
    // is ignored.
    void execute(SimDevice::Reaction& reaction) {
        ++m_statistics.commands;
        const QByteArray& line = m_line;
        if (line.isEmpty() || line.size() > longestCommand) {
            ++m_statistics.ignored;
        } else if (line == "30") {
            m_display.fill(SimDevice::unlitGray);
            reaction.displayChanged = true;
        } else if (line == "0") {
            reaction.replies.append(QByteArray("\x1b[2J\r"));
        } else if (line.startsWith('5')) {
            // Coordinates are bytes offset from 97, the letter a: 5ab1 lights x 0, y 1, index 128.
            // The byte is taken unsigned because x 127 is byte 224, which a signed char would make
            // negative. A missing byte counts as 0 and gives -97, off the display.
            const int x = quint8(line.size() > 1 ? line[1] : 0) - 97;
            const int y = quint8(line.size() > 2 ? line[2] : 0) - 97;
            if (line.size() == 4 && line[3] == '1' && x >= 0 && x < width && y >= 0 && y < height) {
                m_display[std::size_t(y * width + x)] = SimDevice::litGray;
                ++m_statistics.pixelsSet;
                reaction.displayChanged = true;
            } else {
                ++m_statistics.ignored;
            }
        } else {
            reaction.replies.append("? " + line + '\r');
        }
    }

    std::array<uchar, width* height> m_display = blank();
    QByteArray m_line;
    bool m_afterCr = false;
    SimStatistics m_statistics;
};

void compare(const SimDevice& device, const DeviceModel& model) {
    const QImage& display = device.display();
    // Comes before the rows are compared, as memcmp below reads 128 bytes a row at one byte a
    // pixel.
    check(display.width() == width && display.height() == height
              && display.format() == QImage::Format_Grayscale8,
          "the display stays 128x64 grey");
    for (int y = 0; y < height; ++y) {
        check(std::memcmp(display.constScanLine(y), model.row(y), width) == 0,
              "the display shows the pixels set since the last image start");
    }
    const SimStatistics& counted = device.statistics();
    const SimStatistics& expected = model.statistics();
    check(counted.bytesRead == expected.bytesRead, "every byte read is counted");
    check(counted.commands == expected.commands, "every CR ends one command");
    check(counted.pixelsSet == expected.pixelsSet, "every pixel command on the display is counted");
    check(counted.ignored == expected.ignored, "every ignored command is counted");
}

void compare(const SimDevice::Reaction& reaction, const SimDevice::Reaction& expected) {
    for (const QByteArray& reply : reaction.replies)
        check(reply.indexOf('\r') == reply.size() - 1, "a reply ends with its only CR");
    check(reaction.replies == expected.replies, "the replies are those of the commands, in order");
    check(reaction.displayChanged == expected.displayChanged,
          "the display is said to change exactly after an image start or a pixel");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    SimDevice device;
    DeviceModel model;
    while (input.remaining_bytes() > 0) {
        // A short pattern repeated, so that short inputs make commands too
        // long to keep.
        const int times = input.ConsumeBool() ? 1 : input.ConsumeIntegralInRange(1, 1024);
        // Up to 64 bytes repeated 1,024 times make 65,536, well past the longest command; 32 bytes
        // already give 32,768.
        const std::string pattern = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 64));
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes.append(pattern.data(), qsizetype(pattern.size()));
        compare(device.receive(bytes), model.receive(bytes));
        compare(device, model);
        const int x = input.ConsumeIntegralInRange(-1, width);
        const int y = input.ConsumeIntegralInRange(-1, height);
        // Coordinates reach one step past each edge. The model is asked only when the point is on
        // the display: -1, 5 would index 639, the pixel at 127, 4.
        const bool onDisplay = x >= 0 && x < width && y >= 0 && y < height;
        check(device.isLit(x, y) == (onDisplay && model.isLit(x, y)),
              "isLit tells the display, and nothing off it");
    }
    return 0;
}
