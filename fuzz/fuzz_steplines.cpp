// Any bytes, cut into reads at any points, through StepLines, the line format
// of a file of steps: the steps, their places and the first mistake must be
// those of the same bytes in one read, and no command line may carry a line
// break or be empty.

#include "FuzzCheck.h"

#include "steps/StepLines.h"

#include <QByteArray>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

Result<QList<SendStep>> readAll(const QList<QByteArray>& reads) {
    StepLines lines;
    QList<SendStep> steps;
    for (const QByteArray& read : reads) {
        auto taken = lines.take(read);
        if (!taken.ok())
            return taken;
        steps += taken.value();
    }
    auto last = lines.end();
    if (!last.ok())
        return last;
    return steps + last.value();
}

bool same(const SendStep& a, const SendStep& b) {
    return a.kind == b.kind && a.bytes == b.bytes && a.pattern == b.pattern && a.pause == b.pause
           && a.place == b.place;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    QList<QByteArray> reads;
    QByteArray stream;
    while (input.remaining_bytes() > 0) {
        // A short pattern repeated, so that short inputs make long lines too.
        const int times = input.ConsumeIntegralInRange<int>(1, 2048);
        const std::string pattern = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 64));
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes.append(pattern.data(), qsizetype(pattern.size()));
        stream += bytes;
        reads.append(bytes);
    }
    const auto inReads = readAll(reads);
    const auto oneRead = readAll({stream});

    check(inReads.ok() == oneRead.ok(), "a mistake is found as in the same bytes in one read");
    if (!oneRead.ok()) {
        check(inReads.failure() == oneRead.failure(),
              "the mistake is that of the same bytes in one read");
        return 0;
    }
    check(inReads.value().size() == oneRead.value().size(),
          "the steps are those of the same bytes in one read");
    for (qsizetype i = 0; i < oneRead.value().size(); ++i)
        check(same(inReads.value()[i], oneRead.value()[i]),
              "each step is that of the same bytes in one read");
    for (const SendStep& step : oneRead.value()) {
        if (step.kind != SendStep::Kind::Command)
            continue;
        check(!step.bytes.isEmpty(), "no command line is empty");
        check(!step.bytes.contains('\r') && !step.bytes.contains('\n'),
              "no command line carries a line break");
        check(step.bytes.size() <= StepLines::longestLine, "no command line is longer than taken");
    }
    return 0;
}
