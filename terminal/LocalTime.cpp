/*
 * Turns a moment in milliseconds into the characters of its local date and time. Both writers go
 * through toSecond(), which renews the zone's offset when the quarter hour changes and the text
 * when the local second changes; they then copy that text and add the milliseconds. The object
 * changes as it writes and has no lock, so two threads must not share one.
 */
#include "terminal/LocalTime.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 msPerQuarterHour = 15 * 60 * 1000;
constexpr qint64 secondsPerDay = 24 * 60 * 60;

// Rounds down for a positive `by`, where plain division rounds toward zero: -1 ms by 1000 gives
// second -1, not 0.
constexpr qint64 floorDiv(qint64 value, qint64 by) { return value / by - (value % by < 0 ? 1 : 0); }

// Fills from the right, so 7 in three digits is 007; `value` must not be negative.
void writeDigits(char* out, qint64 value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

struct Date {
    qint64 year;
    int month;
    int day;
};

// The civil date of a day counted from 1970-01-01, in the proleptic Gregorian
// calendar, as QDate has it (H. Hinnant's civil_from_days).
constexpr Date dateOfDay(qint64 days) {
    // Counts from 0000-03-01, which puts the leap day last in its year. Day 0 becomes 719468: era
    // 4, yearOfEra 369, dayOfYear 306, shifted 10, so January 1.
    days += 719'468;
    const qint64 era = floorDiv(days, 146'097);
    const qint64 dayOfEra = days - era * 146'097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153; // March is 0
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February close the year begun in March, hence the 1: 369 + 1600 + 1 is 1970.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

int LocalTime::toSecond(qint64 msecsSinceEpoch) {
    const qint64 quarter = floorDiv(msecsSinceEpoch, msPerQuarterHour);
    if (quarter != m_offsetQuarter) {
        m_offsetQuarter = quarter;
        m_offsetMs =
            qint64(QDateTime::fromMSecsSinceEpoch(quarter * msPerQuarterHour).offsetFromUtc())
            * 1000;
    }
    const qint64 local = msecsSinceEpoch + m_offsetMs;
    const qint64 second = floorDiv(local, 1000);
    // The key is the local second, so a changed offset renews the text too.
    if (second != m_localSecond) {
        m_localSecond = second;
        const qint64 day = floorDiv(second, secondsPerDay);
        const qint64 ofDay = second - day * secondsPerDay;
        const Date date = dateOfDay(day);
        char* out = m_second.data();
        writeDigits(out, date.year, 4);
        out[4] = '-';
        writeDigits(out + 5, date.month, 2);
        out[7] = '-';
        writeDigits(out + 8, date.day, 2);
        out[10] = ' ';
        writeDigits(out + 11, ofDay / 3600, 2);
        out[13] = ':';
        writeDigits(out + 14, ofDay / 60 % 60, 2);
        out[16] = ':';
        writeDigits(out + 17, ofDay % 60, 2);
    }
    return int(local - second * 1000);
}

// The second's text, from its hours on, then the milliseconds.
void LocalTime::writeTime(qint64 msecsSinceEpoch, char* out) {
    const int milliseconds = toSecond(msecsSinceEpoch);
    std::copy(m_second.begin() + 11, m_second.end(), out);
    out[8] = '.';
    writeDigits(out + 9, milliseconds, 3);
}

void LocalTime::writeDateTime(qint64 msecsSinceEpoch, char* out) {
    const int milliseconds = toSecond(msecsSinceEpoch);
    std::copy(m_second.begin(), m_second.end(), out);
    out[19] = '.';
    writeDigits(out + 20, milliseconds, 3);
}

QByteArray LocalTime::timeOf(qint64 msecsSinceEpoch) {
    QByteArray time(timeLength, Qt::Uninitialized);
    LocalTime().writeTime(msecsSinceEpoch, time.data());
    return time;
}
