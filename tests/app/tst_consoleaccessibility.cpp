#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/BmpFixture.h"
#include "support/DeviceFlood.h"
#include "support/FakeDeviceLister.h"
#include "support/MenuWalk.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"
#include "terminal/widgets/ConsoleView.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {
using namespace std::chrono_literals;

// A text change as a screen reader hears it: the kind, the place, the length,
// and the length of any text sent with it.
struct Heard {
    QString type;
    int start = 0;
    int length = 0;
    int textLength = 0;
    friend bool operator==(const Heard&, const Heard&) = default;
};

QList<Heard> textChanges(const QList<QJsonObject>& events) {
    QList<Heard> heard;
    for (const QJsonObject& event : events)
        heard.append({event[u"type"].toString().section(u':', -1), event[u"start"].toInt(),
                      event[u"length"].toInt(), event[u"textLength"].toInt()});
    return heard;
}

char* toString(const Heard& heard) {
    return qstrdup(qPrintable(QStringLiteral("%1 %2 %3 (text %4)")
                                  .arg(heard.type)
                                  .arg(heard.start)
                                  .arg(heard.length)
                                  .arg(heard.textLength)));
}
} // namespace

// The console as a screen reader reads it over the accessibility bus: the
// length of its text, the caret at the end, any range, and the line at an
// offset, asked for near the end of a full scrollback.
class tst_ConsoleAccessibility final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    static QJsonObject consoleText(const AtspiRequest& request) {
        const AtspiAnswer answer = askAtspi(request);
        if (!answer.error.isEmpty())
            qWarning("%s", qPrintable(answer.error));
        return answer.object[u"text"].toObject();
    }

private slots:
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        QVERIFY(m_driver->connectToOnlyPort());
        // The form is remembered: whatever an earlier run left, the text shows as it came.
        m_driver->console().showForm({});
        // The connection's marker row out of the way, and its frames over: the
        // offsets count from the device's lines.
        receive(m_driver->console(), "\x1b[2J\r\n");
        QTest::qWait(2 * int(ConsoleView::frameTime.count()));
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

    void linesFromTheDevice() {
        m_device->write("first\r\nsecond\r\nthird\r\n");
        QTRY_COMPARE(lineCount(m_driver->console()), 3);
        const QJsonObject text =
            consoleText({.path = {"Console"}, .role = "text", .range = {{6, 12}}, .lineAt = 15});
        QCOMPARE(text[u"characterCount"].toInt(), 19);
        QCOMPARE(text[u"caretOffset"].toInt(), 19);
        QCOMPARE(text[u"range"].toString(), "second");
        const QJsonObject line = text[u"line"].toObject();
        QCOMPARE(line[u"text"].toString(), "third\n");
        QCOMPARE(line[u"start"].toInt(), 13);
        QCOMPARE(line[u"end"].toInt(), 19);
    }

    // With the scrollback full and trimming, the offsets count from the oldest
    // line still held, and the last lines are there to be read.
    void lastLinesOfAFullScrollback() {
        ConsoleView& console = m_driver->console();
        const qint64 lines = ConsoleView::scrollbackLines + 10;
        for (qint64 n = 0; n < lines; ++n)
            receive(console, "line " + QByteArray::number(n) + "\r\n");
        QCOMPARE(lineCount(console), ConsoleView::scrollbackLines);
        const int count = int(console.lines().characters());
        const QByteArray last = "line " + QByteArray::number(lines - 1);
        const int lastStart = count - int(last.size()) - 1;
        const QJsonObject text = consoleText(
            {.path = {"Console"}, .range = {{lastStart, lastStart + 4}}, .lineAt = lastStart + 2});
        QCOMPARE(text[u"characterCount"].toInt(), count);
        QCOMPARE(text[u"caretOffset"].toInt(), count);
        QCOMPARE(text[u"range"].toString(), "line");
        const QJsonObject line = text[u"line"].toObject();
        QCOMPARE(line[u"text"].toString(), QString::fromLatin1(last + '\n'));
        QCOMPARE(line[u"start"].toInt(), lastStart);
        const QJsonObject first = consoleText({.path = {"Console"}, .lineAt = 0});
        QCOMPARE(first[u"line"].toObject()[u"text"].toString(), "line 10\n");
    }

    void eventsOnceAFrame();
    void floodToldByLengthAndReadBack_data();
    void floodToldByLengthAndReadBack();

    // Shown with times or as hex, that is the text a reader reads.
    void timesAndHexAreInTheText() {
        ConsoleView& console = m_driver->console();
        // Each line as the device ends it, with one CR, which the hex shows.
        m_device->write("first\r");
        QTRY_COMPARE(lineCount(console), 1);
        m_device->write("second\r");
        QTRY_COMPARE(lineCount(console), 2);
        console.showForm({true, false});
        QJsonObject text = consoleText({.path = {"Console"}, .lineAt = 2});
        QCOMPARE(text[u"characterCount"].toInt(), 13 + 6 + 13 + 7);
        const QString first = text[u"line"].toObject()[u"text"].toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d first\n$"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        console.showForm({false, true});
        text = consoleText({.path = {"Console"}, .range = {{18, 38}}});
        QCOMPARE(text[u"characterCount"].toInt(), 18 + 21);
        QCOMPARE(text[u"range"].toString(), "73 65 63 6F 6E 64 0D");
        console.showForm({});
        QCOMPARE(consoleText({.path = {"Console"}})[u"characterCount"].toInt(), 6 + 7);
    }

    // A reader listening on the bus hears a clear as the text removed from the
    // start, by its length, without the text itself: for a full console that
    // would be tens of millions of characters built and sent for nothing.
    void screenClearReachesTheReaderByItsLength() {
        m_device->write("one\r\ntwo\r\n");
        QTRY_COMPARE(lineCount(m_driver->console()), 2);
        AtspiListener listener(atspiTextChanges);
        QVERIFY(listener.start());
        runFor(std::chrono::milliseconds(300));
        m_device->write("\x1b[2J\r\n");
        QTRY_COMPARE(m_driver->console().lines().characters(), 0);
        runFor(std::chrono::milliseconds(300));
        const QList<QJsonObject> heard = listener.heard();
        const auto deleted = std::ranges::find_if(heard, [](const QJsonObject& event) {
            return event[u"type"].toString() == u"object:text-changed:delete";
        });
        QVERIFY2(deleted != heard.end(), qPrintable(QString::number(heard.size())));
        QCOMPARE((*deleted)[u"start"].toInt(), 0);
        QCOMPARE((*deleted)[u"length"].toInt(), 8);
        QCOMPARE((*deleted)[u"textLength"].toInt(), 0);
    }

    // The menu is made afresh at each opening, around entries the console and
    // the window keep for their lifetime (Timestamps, Hex, the log's and the
    // file's entries): a reader is told of each of them at every opening, not
    // only the first, by the name it has now.
    void contextMenuAnnouncedAtEachOpening_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("logEntry");
        QTest::addColumn<QString>("sendEntry");
        QTest::newRow("no log, no file")
            << false << QStringLiteral("Log to File\u2026") << QStringLiteral("Send File\u2026");
        QTest::newRow("a log running, a file being sent")
            << true << QStringLiteral("Stop Logging") << QStringLiteral("Stop Sending");
    }
    void contextMenuAnnouncedAtEachOpening() {
        QFETCH(bool, running);
        QFETCH(QString, logEntry);
        QFETCH(QString, sendEntry);
        const QTemporaryDir folder;
        if (running) {
            m_driver->startLog(folder.filePath(QStringLiteral("console.log")));
            const QString steps = folder.filePath(QStringLiteral("steps.txt"));
            writeFile(steps, "#wait 60000\n");
            m_driver->sendFile(steps);
        }
        m_driver->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->window()));
        for (int opening = 1; opening <= 3; ++opening) {
            QMenu* menu = m_driver->consoleMenu();
            QVERIFY(menu);
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            const MenuWalk walk = walkWithDown(*menu);
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QVERIFY(walk.entries.contains(logEntry));
            QVERIFY(walk.entries.contains(sendEntry));
            QVERIFY(walk.entries.contains(u"Timestamps"));
            QVERIFY2(
                walk.announced == walk.entries,
                qPrintable(
                    QStringLiteral("opening %1: %2").arg(opening).arg(walk.announced.join(u", "))));
        }
    }

    void screenClearEmptiesTheText() {
        m_device->write("one\r\n");
        QTRY_COMPARE(lineCount(m_driver->console()), 1);
        m_device->write("\x1b[2J\r");
        QTRY_COMPARE(m_driver->console().lines().characters(), 0);
        const QJsonObject text = consoleText({.path = {"Console"}});
        QCOMPARE(text[u"characterCount"].toInt(), 0);
        QCOMPARE(text[u"caretOffset"].toInt(), 0);
    }
};

// A reader hears of the text once a frame, not once a read, each change by its
// place and length alone: the text of a frame of a flood is not built for it.
void tst_ConsoleAccessibility::eventsOnceAFrame() {
    ConsoleView& console = m_driver->console();
    AtspiListener reader(atspiTextChanges);
    QVERIFY(reader.start());
    runFor(300ms);

    receive(console, "ab\r\n");
    for (int i = 0; i < 50; ++i)
        receive(console, "cd\r\n");
    // Past the frame, and the one after it, that caught up.
    runFor(4 * ConsoleView::frameTime);
    for (qint64 n = 0; n < ConsoleView::scrollbackLines; ++n)
        receive(console, "line\r\n");
    runFor(300ms);
    // The first line of each burst at once, the rest at the frame's end; the
    // oldest lines went before the last report, which tells them first.
    const int line = 5;
    QCOMPARE(textChanges(reader.heard()),
             (QList<Heard>{{"insert", 0, 3},
                           {"insert", 3, 50 * 3},
                           {"insert", 153, line},
                           {"delete", 0, 153},
                           {"insert", line, int(ConsoleView::scrollbackLines - 1) * line}}));
}

void tst_ConsoleAccessibility::floodToldByLengthAndReadBack_data() {
    QTest::addColumn<bool>("hex");
    QTest::newRow("plain") << false;
    QTest::newRow("hex") << true;
}

// A device floods the console through its port while a reader listens: the
// lengths it is told add up to all the text that came, none of it sent with
// them, and the last lines it reads are the device's, as the console shows them.
void tst_ConsoleAccessibility::floodToldByLengthAndReadBack() {
    QFETCH(bool, hex);
    ConsoleView& console = m_driver->console();
    console.showForm({false, hex});
    const qint64 before = console.shown().characters();
    const qint64 linesBefore = lineCount(console);
    AtspiListener reader(atspiTextChanges);
    QVERIFY(reader.start());
    runFor(300ms);

    constexpr int lines = 150'000;
    QList<QByteArray> sent;
    for (int n = 0; n < lines; ++n)
        sent.append("line " + QByteArray::number(n) + ' ' + QByteArray(n % 70, 'x') + "\r\n");
    {
        const DeviceFlood device(*m_device, sent.join());
        QTRY_VERIFY_WITH_TIMEOUT(device.done(), 30'000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(lineCount(console), linesBefore + lines, 30'000);
    runFor(300ms);
    const QList<Heard> heard = textChanges(reader.heard());
    qint64 inserted = 0;
    qsizetype inserts = 0;
    for (const Heard& change : heard) {
        QCOMPARE(change.type, QStringLiteral("insert"));
        QCOMPARE(change.textLength, 0);
        inserted += change.length;
        ++inserts;
    }
    const ShownLines shown = console.shown();
    QCOMPARE(inserted, shown.characters() - before);
    // Told frame by frame as the lines came, not once at the end.
    QVERIFY2(inserts > 2, qPrintable(QString::number(inserts)));

    constexpr int lastLines = 5;
    QString expected;
    for (const QByteArray& line : sent.last(lastLines))
        expected += QString::fromLatin1(hex ? line.toHex(' ').toUpper() : line.chopped(2)) + u'\n';
    const int count = int(shown.characters());
    const int from = count - int(expected.size());
    const QJsonObject text = consoleText({.path = {"Console"}, .range = {{from, count}}});
    QCOMPARE(text[u"characterCount"].toInt(), count);
    QCOMPARE(text[u"range"].toString(), expected);
}

GLCDTERM_ATSPI_TEST_MAIN(tst_ConsoleAccessibility)
#include "tst_consoleaccessibility.moc"
