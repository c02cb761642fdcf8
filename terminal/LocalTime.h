#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <limits>

// A moment in local time as the console and the log write it: "HH:MM:SS.mmm",
// and for the log "YYYY-MM-DD HH:MM:SS.mmm". Written once, here, so that a
// line's time in the console and in its log are the same characters. The
// zone's offset from UTC is asked once a quarter hour: zones move their clocks
// only on a quarter hour, and under a flood that is once for many lines. Each
// thread keeps its own, as it keeps that offset.
class LocalTime final {
public:
    static constexpr qsizetype timeLength = 12;     // "HH:MM:SS.mmm"
    static constexpr qsizetype dateTimeLength = 23; // "YYYY-MM-DD HH:MM:SS.mmm"

    // Writes timeLength characters at `out`.
    void writeTime(qint64 msecsSinceEpoch, char* out);
    // Writes dateTimeLength characters at `out`.
    void writeDateTime(qint64 msecsSinceEpoch, char* out);
    // The time of that moment, as the console shows it.
    [[nodiscard]] static QByteArray timeOf(qint64 msecsSinceEpoch);

private:
    // Makes m_second the local second of that moment; gives its milliseconds.
    int toSecond(qint64 msecsSinceEpoch);

    qint64 m_offsetQuarter = std::numeric_limits<qint64>::min();
    qint64 m_offsetMs = 0;
    qint64 m_localSecond = std::numeric_limits<qint64>::min();
    // "YYYY-MM-DD HH:MM:SS" of m_localSecond.
    std::array<char, 19> m_second{};
};
