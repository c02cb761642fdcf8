#include "terminal/LocalTime.h"

#include <QDateTime>

namespace {

constexpr qint64 msPerQuarterHour = 15 * 60 * 1000;
constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;

constexpr qint64 floorDiv(qint64 value, qint64 by) { return value / by - (value % by < 0 ? 1 : 0); }

void writeDigits(char* out, qint64 value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

// "HH:MM:SS.mmm" of a moment on the local clock.
void writeTimeOfDay(qint64 local, char* out) {
    const qint64 ofDay = local - floorDiv(local, msPerDay) * msPerDay;
    writeDigits(out, ofDay / 3'600'000, 2);
    out[2] = ':';
    writeDigits(out + 3, ofDay / 60'000 % 60, 2);
    out[5] = ':';
    writeDigits(out + 6, ofDay / 1000 % 60, 2);
    out[8] = '.';
    writeDigits(out + 9, ofDay % 1000, 3);
}

struct Date {
    qint64 year;
    int month;
    int day;
};

// The civil date of a day counted from 1970-01-01, in the proleptic Gregorian
// calendar, as QDate has it (H. Hinnant's civil_from_days).
constexpr Date dateOfDay(qint64 days) {
    days += 719'468;
    const qint64 era = floorDiv(days, 146'097);
    const qint64 dayOfEra = days - era * 146'097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153; // March is 0
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

qint64 LocalTime::local(qint64 msecsSinceEpoch) {
    const qint64 quarter = floorDiv(msecsSinceEpoch, msPerQuarterHour);
    if (quarter != m_offsetQuarter) {
        m_offsetQuarter = quarter;
        m_offsetMs =
            qint64(QDateTime::fromMSecsSinceEpoch(quarter * msPerQuarterHour).offsetFromUtc())
            * 1000;
    }
    return msecsSinceEpoch + m_offsetMs;
}

void LocalTime::writeTime(qint64 msecsSinceEpoch, char* out) {
    writeTimeOfDay(local(msecsSinceEpoch), out);
}

void LocalTime::writeDateTime(qint64 msecsSinceEpoch, char* out) {
    const qint64 local = this->local(msecsSinceEpoch);
    const Date date = dateOfDay(floorDiv(local, msPerDay));
    writeDigits(out, date.year, 4);
    out[4] = '-';
    writeDigits(out + 5, date.month, 2);
    out[7] = '-';
    writeDigits(out + 8, date.day, 2);
    out[10] = ' ';
    writeTimeOfDay(local, out + 11);
}

QByteArray LocalTime::timeOf(qint64 msecsSinceEpoch) {
    QByteArray time(timeLength, Qt::Uninitialized);
    LocalTime().writeTime(msecsSinceEpoch, time.data());
    return time;
}
