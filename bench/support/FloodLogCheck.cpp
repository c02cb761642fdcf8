#include "FloodLogCheck.h"

#include "terminal/widgets/ConsoleView.h"

#include <QDateTime>
#include <QFile>

#include <cstring>
#include <optional>

namespace {

constexpr qsizetype timeLength = 24; // "YYYY-MM-DD HH:MM:SS.mmm "
constexpr QByteArrayView markerStart("[glcdterm ");

bool hasTime(QByteArrayView line) {
    constexpr QByteArrayView shape("0000-00-00 00:00:00.000 ");
    if (line.size() < timeLength)
        return false;
    for (qsizetype i = 0; i < timeLength; ++i) {
        const bool digit = shape[i] == '0';
        if (digit ? (line[i] < '0' || line[i] > '9') : line[i] != shape[i])
            return false;
    }
    return true;
}

} // namespace

FloodLogCheck::FloodLogCheck(const ConsoleView& console, ConsoleTally& tally)
    : m_tally(tally)
    , m_firstLine(console.lines().last())
    , m_malformedBefore(tally.malformed()) {
    tally.keepRuns();
}

// The file's device lines stand for the console's from the first on, in order.
FloodLogCheck::Result FloodLogCheck::check(const QString& path) const {
    Result result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return result;
    result.readable = true;
    QByteArrayView rest(reinterpret_cast<const char*>(mapped), size);
    QByteArrayView previousTime;
    const std::vector<ConsoleTally::Run>& runs = m_tally.runs();
    qint64 unlike = 0;
    // The console's time of a run's lines, as the log writes it: made
    // independently of the program, from the ms the console keeps.
    size_t run = 0;
    std::optional<size_t> madeFor;
    QByteArray expectedTime;
    const auto runOf = [&](qint64 number) -> const ConsoleTally::Run* {
        if (runs.empty() || number < runs.front().number || number >= m_tally.nextNumber())
            return nullptr;
        while (run + 1 < runs.size() && runs[run + 1].number <= number)
            ++run;
        if (madeFor != run) {
            madeFor = run;
            expectedTime = QDateTime::fromMSecsSinceEpoch(runs[run].arrival)
                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
                               .toLatin1();
        }
        return &runs[run];
    };
    while (!rest.isEmpty()) {
        const auto* end = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
        const qsizetype length = end ? end - rest.data() : rest.size();
        const QByteArrayView line = rest.first(length);
        rest = rest.sliced(std::min(rest.size(), length + 1));
        if (line.startsWith(markerStart))
            continue;
        if (!hasTime(line)) {
            ++result.malformed;
            continue;
        }
        // The time's digits stand in order of weight: comparing them as text compares them as
        // times.
        const QByteArrayView time = line.first(timeLength);
        if (!previousTime.isEmpty() && time < previousTime)
            ++result.timesBack;
        previousTime = time;
        const qint64 number = m_firstLine + result.lines++;
        const ConsoleTally::Run* shown = runOf(number);
        if (!shown) {
            ++unlike;
            continue;
        }
        const QByteArrayView floodLine = m_tally.floodLineAt(*shown, number);
        if (floodLine.isNull() || line.sliced(timeLength) != floodLine)
            ++unlike;
        if (time != QByteArrayView(expectedTime))
            ++result.timesWrong;
    }
    // Lines the console dropped before the tally saw them leave no run to check against.
    result.sameAsConsole = unlike == 0 && result.timesWrong == 0
                           && result.lines == m_tally.nextNumber() - m_firstLine
                           && m_tally.malformed() == m_malformedBefore;
    return result;
}
