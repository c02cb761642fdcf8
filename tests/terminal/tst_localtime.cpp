#include "terminal/LocalTime.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

namespace {

// Qt's own writing of the local time, which LocalTime must match.
QByteArray qtDateTime(qint64 msecsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        .toLatin1();
}

void setZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    ::tzset();
}

} // namespace

// The one writer of a line's time, for the console and the log: the same
// characters as Qt gives for the local time, in zones that move their clocks
// by an hour, by half an hour, or sit a quarter hour off, at each change of
// the clock and over a whole year, one instance going on from time to time.
class tst_LocalTime final : public QObject {
    Q_OBJECT
    QByteArray m_zone;

private slots:
    void initTestCase() { m_zone = qgetenv("TZ"); }
    void cleanup() {
        if (m_zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        ::tzset();
    }

    void likeQt_data();
    void likeQt();
};

void tst_LocalTime::likeQt_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("changes"); // of the clock from 2026 to 2028
    QTest::newRow("UTC") << QByteArray("UTC") << 0;
    QTest::newRow("Berlin: an hour ahead, and an hour more in summer")
        << QByteArray("Europe/Berlin") << 6;
    QTest::newRow("St John's: three and a half hours behind, an hour less in summer")
        << QByteArray("America/St_Johns") << 6;
    QTest::newRow("Kathmandu: five hours and three quarters ahead")
        << QByteArray("Asia/Kathmandu") << 0;
    QTest::newRow("Lord Howe: its summer half an hour ahead")
        << QByteArray("Australia/Lord_Howe") << 6;
}

void tst_LocalTime::likeQt() {
    QFETCH(QByteArray, zone);
    QFETCH(int, changes);
    setZone(zone);
    const QTimeZone here = QTimeZone::systemTimeZone();
    QCOMPARE(here.id(), zone);

    // Around each change of the clock; a new year, a leap day; before 1970.
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(1'767'225'600'000); // 2026-01-01 UTC
    const QDateTime to = from.addYears(3);
    QList<qint64> moments;
    const QTimeZone::OffsetDataList clockChanges = here.transitions(from, to);
    QCOMPARE(clockChanges.size(), changes);
    for (const QTimeZone::OffsetData& change : clockChanges) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        for (const qint64 near : {-3'600'001, -1, 0, 1, 999, 1000, 3'599'999})
            moments << at + near;
    }
    for (const char* date :
         {"2027-12-31T23:59:59.999Z", "2028-02-29T12:00:00.000Z", "2028-03-01T00:00:00.000Z",
          "1969-12-31T23:59:59.999Z", "1970-01-01T00:00:00.000Z", "2000-02-29T23:59:59.500Z"})
        moments << QDateTime::fromString(QString::fromLatin1(date), Qt::ISODateWithMs)
                       .toMSecsSinceEpoch();
    // A year in steps that fall on every minute and millisecond in turn.
    for (qint64 at = from.toMSecsSinceEpoch(); at < from.addYears(1).toMSecsSinceEpoch();
         at += 433'457)
        moments << at;

    LocalTime times;
    for (const qint64 at : moments) {
        const QByteArray expected = qtDateTime(at);
        QByteArray dateTime(LocalTime::dateTimeLength, '?');
        times.writeDateTime(at, dateTime.data());
        QByteArray time(LocalTime::timeLength, '?');
        times.writeTime(at, time.data());
        QVERIFY2(dateTime == expected,
                 qPrintable(QStringLiteral("%1 ms: %2, Qt %3")
                                .arg(at)
                                .arg(QLatin1StringView(dateTime), QLatin1StringView(expected))));
        QCOMPARE(time, expected.sliced(11));
        QCOMPARE(LocalTime::timeOf(at), time);
    }
}

QTEST_GUILESS_MAIN(tst_LocalTime)
#include "tst_localtime.moc"
