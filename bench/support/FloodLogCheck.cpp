#include "FloodLogCheck.h"

#include "terminal/ConsoleView.h"

#include <QFile>
#include <QHashFunctions>

#include <cstring>

namespace {

constexpr qsizetype timeLength = 24; // "YYYY-MM-DD HH:MM:SS.mmm "
constexpr qsizetype dateLength = 11; // "YYYY-MM-DD ": the console shows the rest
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
    : m_timed(console.lines(), {.times = true})
    , m_firstLine(console.lines().last())
    , m_arriving(
          console,
          [this](QByteArrayView) {
              const qint64 number = m_firstLine + m_consoleLines + m_arriving.missed();
              ++m_consoleLines;
              m_consoleDigest = fold(m_consoleDigest, m_timed.line(number));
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
        digest = fold(digest, line.sliced(dateLength));
        ++result.lines;
    }
    result.sameAsConsole = result.lines == m_consoleLines && digest == m_consoleDigest;
    return result;
}
