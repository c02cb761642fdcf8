#include "FloodLogCheck.h"

#include "terminal/widgets/ConsoleView.h"

#include <QDateTime>
#include <QFile>
#include <QHashFunctions>

#include <cstring>
#include <optional>

namespace {

constexpr qsizetype timeLength = 24; // "YYYY-MM-DD HH:MM:SS.mmm "
constexpr QByteArrayView markerStart("[glcdterm ");
// Some 0.05 ms of digesting a turn, as the console's tally looks at its lines.
constexpr qint64 digestedPerTurn = 2000;

// The lines in order, each hashed with the digest so far for its seed: equal
// digests, equal lines. Qt's hash goes many bytes at a time, for the window's sake.
quint64 fold(quint64 digest, QByteArrayView line) {
    return quint64(
        qHashBits(line.data(), size_t(line.size()), size_t(digest) ^ size_t(line.size())));
}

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

// The lines come in order, from the console's last at the start; those the
// console dropped before they were shown are counted as missed.
FloodLogCheck::FloodLogCheck(const ConsoleView& console)
    : m_console(console)
    , m_firstLine(console.lines().last())
    , m_arriving(
          console,
          [this](QByteArrayView line) {
              const qint64 number = m_firstLine + m_consoleLines + m_arriving.missed();
              const qint64 arrival = m_console.lines().arrival(number);
              if (m_times.empty() || m_times.back().arrival != arrival)
                  m_times.push_back({m_consoleLines, arrival});
              ++m_consoleLines;
              m_consoleDigest = fold(m_consoleDigest, line);
          },
          digestedPerTurn) {}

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
    quint64 digest = 0;
    QByteArrayView previousTime;
    // The console's time of the line due next, as the log writes it: made
    // independently of the program, from the ms the console keeps.
    size_t run = 0;
    std::optional<size_t> madeFor;
    QByteArray expectedTime;
    const auto timeOfLine = [&](qint64 line) -> QByteArrayView {
        if (m_times.empty())
            return {};
        while (run + 1 < m_times.size() && m_times[run + 1].fromLine <= line)
            ++run;
        if (madeFor != run) {
            madeFor = run;
            expectedTime = QDateTime::fromMSecsSinceEpoch(m_times[run].arrival)
                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
                               .toLatin1();
        }
        return expectedTime;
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
        if (time != timeOfLine(result.lines))
            ++result.timesWrong;
        digest = fold(digest, line.sliced(timeLength));
        ++result.lines;
    }
    result.sameAsConsole =
        result.lines == m_consoleLines && digest == m_consoleDigest && result.timesWrong == 0;
    return result;
}
