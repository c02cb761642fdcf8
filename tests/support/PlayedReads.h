#pragma once

// A byte stream played into the console's lines as the terminal takes it in:
// read by read, each after a pause, through the line gatherer, its quiet timer
// and Traitement, on a clock that moves only as the reads say. Header-only and
// on the core alone, so that the fuzz targets use it too.

#include "terminal/LineGatherer.h"
#include "terminal/LineStore.h"
#include "terminal/Traitement.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

// A device line that keeps its bytes, to be looked at once the gatherer has
// gone on.
struct KeptLine {
    DeviceLine::Kind kind = DeviceLine::Kind::Line;
    QByteArray bytes;
    QByteArray end;
    qsizetype before = 0;
    QByteArray earlier;

    static KeptLine of(const DeviceLine& line) {
        return {line.kind, line.bytes.toByteArray(), line.end.toByteArray(), line.before,
                line.earlier.toByteArray()};
    }
    [[nodiscard]] DeviceLine view() const { return {kind, bytes, end, before, earlier}; }

    friend bool operator==(const KeptLine&, const KeptLine&) = default;
};

// A sink that keeps what it is handed.
inline LineGatherer::Sink keptIn(QList<KeptLine>& lines) {
    return [&lines](std::span<const DeviceLine> handed) {
        for (const DeviceLine& line : handed)
            lines.append(KeptLine::of(line));
    };
}

// Hands `sink` the device lines of bytes that come in one read, and go quiet after it.
inline void inOneRead(QByteArrayView bytes, const LineGatherer::Sink& sink) {
    std::chrono::steady_clock::time_point now{};
    LineGatherer gatherer([&now] { return now; });
    gatherer.gather(bytes, sink);
    now += LineGatherer::quietTime;
    gatherer.takeQuiet(sink);
}

// Bytes that come in one read, and go quiet after it, applied to the lines.
inline void receive(LineStore& lines, QByteArrayView bytes) {
    inOneRead(bytes, [&lines](std::span<const DeviceLine> handed) { Traitement(lines, handed); });
}

class PlayedReads final {
public:
    // One read of `bytes`, `after` the one before. A busy window handles the
    // read before a quiet timer that fell due during the pause.
    void read(QByteArrayView bytes, std::chrono::microseconds after, bool busy = false) {
        const auto readTime = m_now + after;
        while (!busy && m_timerDue && *m_timerDue <= readTime)
            fireTimer();
        m_now = readTime;
        if (m_gatherer.holding())
            m_gatherer.restartQuiet();
        m_gatherer.gather(bytes, m_toLines);
        if (!m_gatherer.holding())
            m_timerDue.reset();
        else if (!m_timerDue)
            m_timerDue = m_now + *m_gatherer.untilQuiet();
    }

    // The stream ends: the line stays quiet, and the held part goes.
    void finish() {
        while (m_timerDue)
            fireTimer();
    }

    // The port closes: what is still held goes too.
    void close() {
        m_timerDue.reset();
        m_gatherer.endOfStream(m_toLines);
        m_lines.endReceived();
    }

    [[nodiscard]] const LineStore& lines() const { return m_lines; }

    // Each line held, its bytes with their end, an ended line marked with a
    // "|" after it; first the count of lines ended before them.
    [[nodiscard]] QList<QByteArray> picture() const {
        QList<QByteArray> shown{QByteArray::number(m_lines.first())};
        for (qint64 n = m_lines.first(); n <= m_lines.last(); ++n)
            shown.append(m_lines.bytes(n).toByteArray() + (m_lines.ended(n) ? "|" : ""));
        return shown;
    }

private:
    void fireTimer() {
        m_now = std::max(m_now, *m_timerDue);
        m_gatherer.takeQuiet(m_toLines);
        m_timerDue.reset();
        if (m_gatherer.holding())
            m_timerDue = m_now + *m_gatherer.untilQuiet();
    }

    std::chrono::steady_clock::time_point m_now{};
    LineGatherer m_gatherer{[this] { return m_now; }};
    LineStore m_lines;
    const LineGatherer::Sink m_toLines = [this](std::span<const DeviceLine> handed) {
        Traitement(m_lines, handed);
    };
    std::optional<std::chrono::steady_clock::time_point> m_timerDue;
};
