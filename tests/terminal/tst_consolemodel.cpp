/*
 * Checks what a console model tells its watchers and what it then holds, by feeding it device
 * bytes, typed text and markers. A fixture plays both ends: bytes go through a line gatherer into
 * the model, and the changes the model reports come back to the same fixture, which lists them in
 * order. One table-driven test compares that list, the count of ended lines and the last of them.
 * The others follow marker rows by line number and a watcher that leaves.
 */
#include "terminal/ConsoleModel.h"

#include "terminal/LineGatherer.h"

#include <QtTest>

#include <functional>

using Change = ConsoleModel::Change;

namespace {

// The model as the terminal feeds it: reads through a line gatherer whose
// clock moves only when a step lets the line go quiet.
class Fed final : public ConsoleModel::Watcher {
public:
    Fed() { model.watch(*this); }
    // Runs while the model member still exists, so the model lets go of this watcher before either
    // is destroyed.
    ~Fed() { model.stopWatching(*this); }

    void read(QByteArrayView bytes) { m_gatherer.gather(bytes, m_sink); }
    // The clock has to move before takeQuiet asks for it; the step is exactly the quiet time, so
    // the rows also hold the boundary itself.
    void quiet() {
        m_now += LineGatherer::quietTime;
        m_gatherer.takeQuiet(m_sink);
    }
    // The gatherer hands over what it still holds before the model ends the line; the other way
    // round, that text would come after the end and stay open.
    void close() {
        m_gatherer.endOfStream(m_sink);
        model.endReceived();
    }

    void consoleChanged(const Change& change) override { heard.append(change); }

    ConsoleModel model;
    QList<Change> heard;

private:
    // Declared before the gatherer that reads it through its lambda. Both lambdas hold this, so a
    // Fed has to stay where it was made.
    std::chrono::steady_clock::time_point m_now{};
    LineGatherer m_gatherer{[this] { return m_now; }};
    const LineGatherer::Sink m_sink = [this](std::span<const DeviceLine> lines) {
        model.receive(lines);
    };
};

using Steps = std::function<void(Fed&)>;

// Counts from first up to, not including, first + count: (0, 100) ends with "99".
QByteArray numberedLines(qint64 first, qint64 count) {
    QByteArray lines;
    for (qint64 n = first; n < first + count; ++n)
        lines += QByteArray::number(n) + "\r\n";
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Steps)

namespace QTest {
// QCOMPARE prints this on a mismatch and frees it with delete[], hence qstrdup.
template <> char* toString(const Change& change) {
    return qstrdup(QByteArray("{added " + QByteArray::number(change.added) + ", dropped "
                              + QByteArray::number(change.dropped)
                              + (change.cleared ? ", cleared}" : "}")));
}
} // namespace QTest

class tst_ConsoleModel final : public QObject {
    Q_OBJECT
private slots:
    void watchersHearEachChangeOnce_data();
    void watchersHearEachChangeOnce();
    void markersStayWithTheirLines();
    void aWatcherThatStoppedHearsNothing();
};

// Steps, what the watcher heard of each, and the ended lines held after them:
// how many, and the last.
void tst_ConsoleModel::watchersHearEachChangeOnce_data() {
    // Each row gives its values in this column order and in exactly these types, hence the qint64
    // and QByteArray casts.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<Change>>("heard");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<QByteArray>("last");

    QTest::newRow("a read of lines, one change")
        << Steps([](Fed& f) { f.read(numberedLines(0, 100)); }) << QList<Change>{{100, 0, false}}
        << qint64(100) << QByteArray("99");
    // The part ends no line, yet it is a change: {0, 0, false}. Only the line end counts one as
    // added.
    QTest::newRow("a part, then its rest") << Steps([](Fed& f) {
        f.read("> ");
        f.quiet();
        f.read("ok\r\n");
    }) << QList<Change>{{0, 0, false}, {1, 0, false}}
                                           << qint64(1) << QByteArray("> ok");
    // The clear line counts as added and as dropped: three came, "one" and the clear went, "two"
    // stays.
    QTest::newRow("screen clear among lines")
        << Steps([](Fed& f) { f.read("one\r\n\x1b[2J\r\ntwo\r\n"); }) << QList<Change>{{3, 2, true}}
        << qint64(1) << QByteArray("two");
    QTest::newRow("screen clear after a read of lines") << Steps([](Fed& f) {
        // The clear in the next read drops these two and itself, so 3 against 1 added.
        f.read("one\r\ntwo\r\n");
        f.read("\x1b[2J\r\n");
    }) << QList<Change>{{2, 0, false}, {1, 3, true}} << qint64(0)
                                                        << QByteArray("");
    QTest::newRow("screen clear in parts") << Steps([](Fed& f) {
        f.read("\x1b[");
        f.quiet();
        f.read("2");
        f.quiet();
        f.read("J\r\n");
    }) << QList<Change>{{0, 0, false}, {0, 0, false}, {1, 1, true}}
                                           << qint64(0) << QByteArray("");
    // Its CR waits for the next read to tell whether an LF follows.
    QTest::newRow("screen clear, its end in the next read") << Steps([](Fed& f) {
        // Only "kept" is told of here. The next read adds the clear and "next", and drops "kept"
        // and the clear.
        f.read("kept\r\n\x1b[2J\r");
        f.read("\nnext\r\n");
    }) << QList<Change>{{1, 0, false}, {2, 2, true}} << qint64(1)
                                                            << QByteArray("next");
    QTest::newRow("screen clear, then quiet at its CR") << Steps([](Fed& f) {
        f.read("\x1b[2J\r");
        f.quiet();
        // The late LF belongs to the CR before it, so it makes no empty line.
        f.read("\n");
    }) << QList<Change>{{1, 1, true}, {0, 0, false}} << qint64(0)
                                                        << QByteArray("");
    QTest::newRow("one byte more is a line")
        << Steps([](Fed& f) { f.read("\x1b[2J \r\n"); }) << QList<Change>{{1, 0, false}}
        << qint64(1) << QByteArray("\x1b[2J ");
    // Four calls, four changes, but only the line break adds a line; the one left open is not in
    // the held count.
    QTest::newRow("typed, a line break, a backspace") << Steps([](Fed& f) {
        f.model.type("ab");
        f.model.typeLineBreak();
        f.model.type("c");
        f.model.eraseLast();
    }) << QList<Change>{{0, 0, false}, {1, 0, false}, {0, 0, false}, {0, 0, false}}
                                                      << qint64(1) << QByteArray("ab");
    QTest::newRow("nothing typed tells nothing") << Steps([](Fed& f) { f.model.type({}); })
                                                 << QList<Change>{} << qint64(0) << QByteArray("");
    QTest::newRow("the link ends the line under way") << Steps([](Fed& f) {
        f.read("half");
        f.close();
    }) << QList<Change>{{0, 0, false}, {1, 0, false}} << qint64(1)
                                                      << QByteArray("half");
    QTest::newRow("a marker below the open line") << Steps([](Fed& f) {
        f.read("partial");
        f.quiet();
        // Adds two in one change: "partial", ended by the marker, and the marker itself.
        f.model.appendMarker("[12:00:00.000] COM1 connected");
    }) << QList<Change>{{0, 0, false}, {2, 0, false}}
                                                  << qint64(2)
                                                  << QByteArray("[12:00:00.000] COM1 connected");
    // The scrollback full, the oldest go as the new come: as many as came.
    QTest::newRow("scrollback full")
        << Steps([](Fed& f) {
               f.read(numberedLines(0, ConsoleModel::scrollbackLines));
               f.read(numberedLines(ConsoleModel::scrollbackLines, 3));
           })
        << QList<Change>{{ConsoleModel::scrollbackLines, 0, false}, {3, 3, false}}
        << qint64(ConsoleModel::scrollbackLines)
        << QByteArray(QByteArray::number(ConsoleModel::scrollbackLines + 2));
}

void tst_ConsoleModel::watchersHearEachChangeOnce() {
    QFETCH(Steps, steps);
    QFETCH(QList<Change>, heard);
    QFETCH(qint64, held);
    QFETCH(QByteArray, last);
    Fed fed;
    steps(fed);
    QCOMPARE(fed.heard, heard);
    const LineStore& lines = fed.model.lines();
    // last() is one past the newest ended line, so with nothing held there is no line at last() -
    // 1 to compare.
    QCOMPARE(lines.last() - lines.first(), held);
    if (held > 0)
        QCOMPARE(lines.content(lines.last() - 1), last);
}

// Marker rows are told apart by their line numbers, which the scrollback's
// bound and a clear take with their lines.
void tst_ConsoleModel::markersStayWithTheirLines() {
    Fed fed;
    ConsoleModel& model = fed.model;
    model.appendMarker("first");
    fed.read("device\r\n");
    model.appendMarker("second");
    const qint64 first = model.lines().first();
    QVERIFY(model.isMarker(first));
    QVERIFY(!model.isMarker(first + 1));
    QVERIFY(model.isMarker(first + 2));
    // One past the newest line, a number no line has yet.
    QVERIFY(!model.isMarker(first + 3));

    // Three lines are held, so these make one more than the scrollback takes, and only the oldest,
    // the first marker, goes. The others keep their numbers.
    fed.read(numberedLines(0, ConsoleModel::scrollbackLines - 2));
    QCOMPARE(model.lines().first(), first + 1);
    QVERIFY(!model.isMarker(first));
    QVERIFY(model.isMarker(first + 2));

    fed.read("\x1b[2J\r\n");
    // The clear emptied the model, so this is its only line, under a new number: the second
    // marker's is not used again.
    model.appendMarker("third");
    QVERIFY(!model.isMarker(first + 2));
    QVERIFY(model.isMarker(model.lines().first()));
    QCOMPARE(model.lines().last() - model.lines().first(), 1);
}

void tst_ConsoleModel::aWatcherThatStoppedHearsNothing() {
    Fed fed;
    Fed other;
    // Nothing is fed to other's own model, so whatever it hears comes from this one.
    fed.model.watch(other);
    fed.read("one\r\n");
    // Also needed for the end of the test: other is destroyed before fed, and its destructor
    // leaves only its own model.
    fed.model.stopWatching(other);
    fed.read("two\r\n");
    QCOMPARE(other.heard, (QList<Change>{{1, 0, false}}));
    QCOMPARE(fed.heard, (QList<Change>{{1, 0, false}, {1, 0, false}}));
}

QTEST_GUILESS_MAIN(tst_ConsoleModel)
#include "tst_consolemodel.moc"
