// Any byte stream, cut into reads at any points, with any pauses under and
// over the quiet time and the window busy or not, through LineGatherer, its
// quiet timer and Traitement into the console's lines: they must be exactly
// the lines of the same stream in one read, bytes and ends, and, where no
// screen clear took any, hold every byte of the stream in order once the
// port has closed.

#include "FuzzCheck.h"

#include "support/PlayedReads.h"

#include "terminal/Protocol.h"

#include <QByteArray>

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {
// Every byte the lines hold, line ends included.
QByteArray saved(const LineStore& lines) {
    QByteArray all;
    for (qint64 n = lines.first(); n <= lines.last(); ++n)
        all += lines.bytes(n);
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    PlayedReads inReads;
    QByteArray stream;
    while (input.remaining_bytes() > 0) {
        // Up to three quiet times, so that pauses fall either side of it.
        const auto pause = std::chrono::microseconds(input.ConsumeIntegralInRange<int>(
            0, 3 * int(std::chrono::microseconds(LineGatherer::quietTime).count())));
        const bool busy = input.ConsumeBool();
        // A short pattern repeated, so that short inputs make reads of any size.
        const int times = input.ConsumeIntegralInRange<int>(1, 128);
        const std::string pattern = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 64));
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes.append(pattern.data(), qsizetype(pattern.size()));
        stream += bytes;
        inReads.read(bytes, pause, busy);
    }
    inReads.finish();
    PlayedReads oneRead;
    oneRead.read(stream, {});
    oneRead.finish();

    check(inReads.picture() == oneRead.picture(),
          "the lines are those of the same stream in one read");
    inReads.close();
    oneRead.close();
    check(inReads.picture() == oneRead.picture(),
          "the lines are those of the same stream in one read, once the port closed");
    if (!stream.contains(screenClear))
        check(saved(oneRead.lines()) == stream, "the lines hold every byte, in order");
    return 0;
}
