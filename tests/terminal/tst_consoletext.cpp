/*
 * Checks how a LineStore reads as one text: offsets to positions and back, ranges, words and
 * searches, and how ShownLines lays that text out with times or in hex. A position is a line
 * number with an index in that line, and the tests count line numbers from store.first(). The
 * plain tests pass the store itself, while the tests of times and hex pass a ShownLines built over
 * it. Expected values mostly come from a literal or from a plain search or slice of the whole
 * text.
 */
#include "support/PlayedReads.h"

#include "terminal/ConsoleText.h"
#include "terminal/LineStore.h"

#include <QtTest>

namespace {
// Three lines ended and an open one: "ab", "", "c\td", "xy".
constexpr QByteArrayView sample{"ab\r\n\r\nc\td\r\nxy"};
// Each CR LF reads as one character, so the sample's 13 bytes make 10 characters.
const QString sampleText = QStringLiteral("ab\n\nc\td\nxy");

using Position = TextPosition;
} // namespace

// Qt Test runs the private slots as tests, apart from init and the _data slots. A _data slot fills
// the rows that the slot named without the suffix fetches, and init runs again before each row.
class tst_ConsoleText final : public QObject {
    Q_OBJECT
private slots:
    void init();

    void offsetsAndPositions();
    void offsetsAfterTheOldestWent();
    void shownRanges_data();
    void shownRanges();
    void words_data();
    void words();
    void find_data();
    void find();
    void findMissesAcrossLineEnds();
    void findInHexAsInTheHexShown_data();
    void findInHexAsInTheHexShown();
    void formsCountTheirCharacters();
    void aRangeIsMadeAlone_data();
    void aRangeIsMadeAlone();

private:
    // Holds the sample for the tests that need no other text; the rest fill a local store.
    LineStore m_store;
};

// The store outlives a single test, so without clear the sample would be added after the open "xy"
// of the run before.
void tst_ConsoleText::init() {
    m_store.clear();
    receive(m_store, sample);
}

// Every offset names one position and back, from whichever end is walked.
void tst_ConsoleText::offsetsAndPositions() {
    const qint64 first = m_store.first();
    QCOMPARE(m_store.characters(), sampleText.size());
    const QList<Position> expected{{first, 0},     {first, 1},     {first, 2},     {first + 1, 0},
                                   {first + 2, 0}, {first + 2, 1}, {first + 2, 2}, {first + 2, 3},
                                   {first + 3, 0}, {first + 3, 1}, {first + 3, 2}};
    // Ten characters have eleven positions, since the place after the last one counts too. This
    // also keeps expected[offset] in range below.
    QCOMPARE(expected.size(), sampleText.size() + 1);
    for (qint64 offset = 0; offset <= sampleText.size(); ++offset) {
        // Offset 2 is {first, 2}, the end of "ab", and offset 3 is already {first + 1, 0}: the
        // line end is the step between the two.
        QCOMPARE(positionAt(m_store, offset), expected[offset]);
        QCOMPARE(offsetOf(m_store, expected[offset]), offset);
    }
}

void tst_ConsoleText::offsetsAfterTheOldestWent() {
    LineStore store;
    // More lines than the scrollback holds, each a digit and a line end, so each takes two
    // offsets.
    for (qint64 n = 0; n < LineStore::scrollbackLines + 5; ++n)
        receive(store, QByteArray::number(n % 10) + "\r\n");
    // Offsets count from the oldest line still held, not from the first one ever received.
    QCOMPARE(offsetOf(store, {store.first(), 0}), 0);
    QCOMPARE(positionAt(store, 0), (Position{store.first(), 0}));
    QCOMPARE(positionAt(store, 2), (Position{store.first() + 1, 0}));
    // The open line is empty here, so the last digit is one line above it, at characters() - 2,
    // with its line end at characters() - 1.
    const qint64 lastLine = store.last() - 1;
    QCOMPARE(offsetOf(store, {lastLine, 1}), store.characters() - 1);
    QCOMPARE(positionAt(store, store.characters() - 2), (Position{lastLine, 0}));
}

void tst_ConsoleText::shownRanges_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("text");

    // The steps of 3 and 2 put the ends of ranges inside lines, at line ends and on the empty
    // line. From 3 to 5, for instance, expects "\nc", and equal ends expect nothing.
    for (qint64 from = 0; from <= sampleText.size(); from += 3)
        for (qint64 to = from; to <= sampleText.size(); to += 2)
            QTest::addRow("%lld-%lld", from, to) << from << to << sampleText.mid(from, to - from);
    // An end before the start gives no text; the two are not swapped.
    QTest::newRow("backwards is empty") << qint64(5) << qint64(2) << QString();
}

void tst_ConsoleText::shownRanges() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, text);
    QCOMPARE(shownText(m_store, positionAt(m_store, from), positionAt(m_store, to)), text);
}

// The casts in these tables are needed: Qt Test checks a value's type against its column's, and a
// plain int does not pass for a qsizetype.
void tst_ConsoleText::words_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<QByteArray>("word");

    // Index 6 is the "u". The underscore belongs to the word and the "=" does not, so the range
    // runs from 4 up to 13.
    QTest::newRow("a word") << QByteArray("set baud_rate=9600") << qsizetype(6)
                            << QByteArray("baud_rate");
    QTest::newRow("digits") << QByteArray("set baud_rate=9600") << qsizetype(15)
                            << QByteArray("9600");
    QTest::newRow("one sign") << QByteArray("set baud_rate=9600") << qsizetype(13)
                              << QByteArray("=");
    QTest::newRow("blanks") << QByteArray("a   b") << qsizetype(2) << QByteArray("   ");
    QTest::newRow("Latin-1 letters")
        << QByteArray("caf\xe9 ok") << qsizetype(0) << QByteArray("caf\xe9");
    // Index 3 equals the line's length, the place after its last character, and still yields the
    // word that ends there.
    QTest::newRow("past the end: the last word")
        << QByteArray("end") << qsizetype(3) << QByteArray("end");
}

void tst_ConsoleText::words() {
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, at);
    QFETCH(QByteArray, word);
    const auto [from, to] = wordAround(line, at);
    QCOMPARE(line.sliced(from, to - from), word);
}

void tst_ConsoleText::find_data() {
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("fromLine");
    QTest::addColumn<qsizetype>("fromIndex");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("line");
    QTest::addColumn<qsizetype>("index");

    // Lines: "Error 1", "ok", "ERROR 2", "caf\xc9", "error 3" (open).
    QTest::newRow("next, ignoring case")
        << QByteArray("error") << 0 << qsizetype(1) << false << 2 << qsizetype(0);
    // A forward search includes its starting position; the row above starts at index 1 to get past
    // "Error 1".
    QTest::newRow("next, from a match itself")
        << QByteArray("error") << 2 << qsizetype(0) << false << 2 << qsizetype(0);
    QTest::newRow("next wraps to the top")
        << QByteArray("ERROR") << 4 << qsizetype(1) << false << 0 << qsizetype(0);
    QTest::newRow("previous") << QByteArray("error") << 4 << qsizetype(0) << true << 2
                              << qsizetype(0);
    // With nothing before the top, the search goes on from the bottom, and the open line is
    // searched like the ended ones.
    QTest::newRow("previous wraps to the end")
        << QByteArray("error") << 0 << qsizetype(0) << true << 4 << qsizetype(0);
    QTest::newRow("Latin-1 letters ignore case too")
        << QByteArray("CAF\xe9") << 0 << qsizetype(0) << false << 3 << qsizetype(0);
    QTest::newRow("inside a line")
        << QByteArray("r 2") << 0 << qsizetype(0) << false << 2 << qsizetype(4);
}

void tst_ConsoleText::find() {
    QFETCH(QByteArray, needle);
    QFETCH(int, fromLine);
    QFETCH(qsizetype, fromIndex);
    QFETCH(bool, backward);
    QFETCH(int, line);
    QFETCH(qsizetype, index);

    LineStore store;
    receive(store, "Error 1\r\nok\r\nERROR 2\r\ncaf\xc9\r\nerror 3");
    const qint64 first = store.first();
    const auto found = findText(store, needle, {first + fromLine, fromIndex},
                                backward ? SearchDirection::Backward : SearchDirection::Forward);
    // QVERIFY returns from the test when nothing was found, so the next line never dereferences an
    // empty result.
    QVERIFY(found);
    QCOMPARE(*found, (Position{first + line, index}));
}

// "abc" would match only if the line ends and the empty line between "ab" and "c" were skipped. An
// empty needle finds nothing, and a backward search without a match ends instead of wrapping for
// ever.
void tst_ConsoleText::findMissesAcrossLineEnds() {
    QVERIFY(!findText(m_store, "b\n", {m_store.first(), 0}, SearchDirection::Forward));
    QVERIFY(!findText(m_store, "abc", {m_store.first(), 0}, SearchDirection::Forward));
    QVERIFY(!findText(m_store, "", {m_store.first(), 0}, SearchDirection::Forward));
    QVERIFY(!findText(m_store, "zz", {m_store.last(), 0}, SearchDirection::Backward));
}

void tst_ConsoleText::findInHexAsInTheHexShown_data() {
    QTest::addColumn<QByteArray>("needle");
    QTest::newRow("a line end") << QByteArray("0D 0A");
    QTest::newRow("lower case") << QByteArray("0d 0a");
    // Runs from the second digit of 0D to the first of 0A, which is index 1 in the "0D 0A" of an
    // empty line.
    QTest::newRow("half pairs at both ends") << QByteArray("D 0");
    QTest::newRow("a pair's second digit, its space, a pair") << QByteArray("F 10");
    QTest::newRow("a space and a pair") << QByteArray(" 7F");
    QTest::newRow("one digit") << QByteArray("7");
    QTest::newRow("a space") << QByteArray(" ");
    QTest::newRow("three pairs") << QByteArray("FE FF 0D");
    QTest::newRow("a pair, no space where one stands") << QByteArray("7F80");
    QTest::newRow("not hex") << QByteArray("zz");
    QTest::newRow("the line's last pair") << QByteArray("0A");
}

// Found in the bytes, a match is where the hex shown has it, from every start;
// and Find in hex finds it so.
void tst_ConsoleText::findInHexAsInTheHexShown() {
    QFETCH(QByteArray, needle);
    LineStore store;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Line ends taken out, so that the lines are those below.
    all.replace('\r', '.').replace('\n', '.');
    // Four ended lines: the bytes 00 to 7F, then 80 to FF, both with CR and LF replaced, then 7F
    // twice, and an empty line whose hex is just its line end.
    receive(store, all.first(128) + "\r\n" + all.sliced(128) + "\r\n\x7f\x7f\r\n\r\n");
    const ShownLines hex(store, {false, true});
    const QByteArray folded = needle.toLower();
    for (qint64 n = store.first(); n < store.last(); ++n) {
        const QByteArray shown = hex.line(n).toByteArray().toLower();
        // The needle is passed as typed, so matchHexFrom has to ignore case itself. The last start
        // is the text's size, where -1 is expected.
        for (qsizetype start = 0; start <= shown.size(); ++start)
            QVERIFY2(matchHexFrom(store.bytes(n), needle, start) == shown.indexOf(folded, start),
                     qPrintable(QStringLiteral("line %1 from %2").arg(n).arg(start)));
        const qsizetype first = shown.indexOf(folded);
        const auto found = findText(hex, needle, {n, 0}, SearchDirection::Forward);
        // Without a match on this line the search may go on to another, so the result is compared
        // only where the line has one.
        if (first >= 0)
            QCOMPARE(found, (TextPosition{n, first}));
    }
}

// Times and hex lengthen the text; the counts kept follow without a walk.
void tst_ConsoleText::formsCountTheirCharacters() {
    LineStore store;
    receive(store, "one\r\n\r\nlast\r");
    for (const ShownForm form :
         {ShownForm{}, ShownForm{true, false}, ShownForm{false, true}, ShownForm{true, true}}) {
        const ShownLines lines(store, form);
        qint64 counted = 0;
        // The open line is counted too, here "last" with a CR but no LF.
        for (qint64 n = store.first(); n <= store.last(); ++n)
            counted += lengthOf(lines, n);
        QCOMPARE(lines.characters(), counted);
    }
    store.clear();
    receive(store, "x\r\n");
    // One, two and three lines held a byte: "one" CR LF, CR LF, "last" CR.
    QCOMPARE(ShownLines(store, {false, true}).droppedCharacters(),
             (3 * 5 - 1 + 1) + (3 * 2 - 1 + 1) + (3 * 5 - 1 + 1));
    QCOMPARE(ShownLines(store, {true, false}).droppedCharacters(),
             store.droppedCharacters() + 3 * ShownLines::timeColumns);
}

void tst_ConsoleText::aRangeIsMadeAlone_data() {
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("acrossLines");
    for (const bool times : {false, true})
        for (const bool hex : {false, true})
            for (const bool across : {false, true})
                if (times || hex)
                    QTest::addRow("%s%s, %s", times ? "times" : "",
                                  times && hex ? " and hex"
                                  : hex        ? "hex"
                                               : "",
                                  across ? "across a line end" : "within a long line")
                        << times << hex << across;
}

// What a reader or Copy asks for of a long line is made, not the whole line:
// its time and hex only for the characters asked for.
void tst_ConsoleText::aRangeIsMadeAlone() {
    QFETCH(bool, times);
    QFETCH(bool, hex);
    QFETCH(bool, acrossLines);
    QByteArray longLine(200'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < longLine.size(); ++i)
        longLine[i] = char(0x20 + i % 95);
    LineStore store;
    receive(store, longLine + "\r\nnext\r\n");
    const ShownLines lines(store, {times, hex});
    const qint64 first = store.first();
    // The expected text after the time. In hex the line end's two bytes are part of it, so "next"
    // ends in "0D 0A"; in plain text they are not.
    const auto body = [&](const QByteArray& line) {
        return QString::fromLatin1(hex ? (line + "\r\n").toHex(' ').toUpper() : line);
    };
    const QString longBody = body(longLine);
    const qsizetype prefix = lines.prefixLength(first);
    QString text;
    if (acrossLines) {
        // The last five characters of the long line ("0D 0A" in hex), one line end, then the next
        // line's time, if shown, and three characters.
        text = shownText(lines, {first, lines.length(first) - 5}, {first + 1, prefix + 3});
        QCOMPARE(text.size(), 5 + 1 + prefix + 3);
        QCOMPARE(text.first(6), longBody.last(5) + u'\n');
        QCOMPARE(text.last(3), body("next").first(3));
    } else {
        // In hex, 150'001 is one past a multiple of 3, so the range starts at a pair's second
        // digit.
        text = shownText(lines, {first, prefix + 150'001}, {first, prefix + 150'011});
        QCOMPARE(text, longBody.sliced(150'001, 10));
    }
    // The count must equal what was asked for, less the line ends, which are not counted as made.
    // Making the whole line would put it above 200'000.
    QCOMPARE(lines.charactersMade(), text.size() - text.count(u'\n'));
}

QTEST_GUILESS_MAIN(tst_ConsoleText)
#include "tst_consoletext.moc"
