#include "support/PlayedReads.h"

#include "terminal/LineGatherer.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {
// A clock that moves only when the test says so.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    void advance(std::chrono::milliseconds by) { now += by; }
};

using Parts = QList<KeptLine>;
// Each read, after a pause in milliseconds; a negative pause is that long
// with the window busy, so that the read comes before a timer due.
using Reads = QList<std::pair<int, QByteArray>>;

KeptLine line(QByteArray bytes, QByteArray end) {
    return {DeviceLine::Kind::Line, std::move(bytes), std::move(end), 0, {}};
}

QList<QByteArray> played(const Reads& reads) {
    PlayedReads play;
    for (const auto& [pause, bytes] : reads)
        play.read(bytes, std::chrono::milliseconds(std::abs(pause)), pause < 0);
    play.finish();
    return play.picture();
}

QByteArray joined(const Reads& reads) {
    QByteArray all;
    for (const auto& read : reads)
        all += read.second;
    return all;
}
} // namespace

class tst_LineGatherer final : public QObject {
    Q_OBJECT
private slots:
    void init();

    void linesAreTheBytesWhateverTheReads_data();
    void linesAreTheBytesWhateverTheReads();
    void readEndingMidLineJoinsTheNext();
    void linesOfAReadGoAtOnce();
    void aReadIsOneHandOver();
    void heldPieceGoesAfterQuiet();
    void everyReadRestartsTheQuiet();
    void lateReadContinuesTheHeldLine();
    void emptyReadChangesNothing();
    void quietCrEndsItsLineAndTheLfFollows();
    void fullLineGoesOnInParts();
    void endOfStreamLetsAllGo_data();
    void endOfStreamLetsAllGo();
    void aLineHeldAtItsCrIsKnown_data();
    void aLineHeldAtItsCrIsKnown();

private:
    Parts gathered(QByteArrayView read) {
        Parts parts;
        m_gatherer->gather(read, keptIn(parts));
        return parts;
    }
    std::optional<KeptLine> quietPart() {
        Parts parts;
        if (!m_gatherer->takeQuiet(keptIn(parts)))
            return std::nullopt;
        return parts.value(0);
    }
    Parts endOfStream() {
        Parts parts;
        m_gatherer->endOfStream(keptIn(parts));
        return parts;
    }

    FakeClock m_clock;
    std::optional<LineGatherer> m_gatherer;
};

void tst_LineGatherer::init() {
    m_clock = {};
    m_gatherer.emplace([this] { return m_clock.now; });
}

// Each case: the stream in its reads, and the console's lines (bytes and end,
// "|" after an ended line) once the stream has gone quiet. The same stream in
// one read gives the same lines.
void tst_LineGatherer::linesAreTheBytesWhateverTheReads_data() {
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<QList<QByteArray>>("lines");

    QTest::newRow("a pause mid-line loses nothing")
        << Reads{{0, "line 0\r\nHELLO00 W"}, {60, "ORLD\r\n"}}
        << QList<QByteArray>{"line 0\r\n|", "HELLO00 WORLD\r\n|", ""};
    QTest::newRow("a busy window changes nothing")
        << Reads{{0, "HEL"}, {-60, "LO\r\n"}} << QList<QByteArray>{"HELLO\r\n|", ""};
    QTest::newRow("a prompt keeps its blank")
        << Reads{{0, "OK\r\nlogin: "}} << QList<QByteArray>{"OK\r\n|", "login: "};
    QTest::newRow("a prompt, then the line goes on")
        << Reads{{0, "login: "}, {100, "root\r\n"}} << QList<QByteArray>{"login: root\r\n|", ""};
    QTest::newRow("CR at the end of a read, CR LF later")
        << Reads{{0, "C\r"}, {50, "\r\nD\r\n"}} << QList<QByteArray>{"C\r\r\n|", "D\r\n|", ""};
    QTest::newRow("CR at the end of a read, LF later")
        << Reads{{0, "C\r"}, {50, "\nD\n"}} << QList<QByteArray>{"C\r\n|", "D\n|", ""};
    QTest::newRow("CR CR LF is one line end")
        << Reads{{0, "A\r\r\nB\r\r\n"}} << QList<QByteArray>{"A\r\r\n|", "B\r\r\n|", ""};
    QTest::newRow("CR CR at the end of a read, then a line")
        << Reads{{0, "A\r\r"}, {50, "X\r\n"}} << QList<QByteArray>{"A\r|", "\r|", "X\r\n|", ""};
    QTest::newRow("CR CR at the end of the stream")
        << Reads{{0, "A\r\r"}} << QList<QByteArray>{"A\r|", ""};
    QTest::newRow("CR CR CR LF") << Reads{{0, "A\r"}, {30, "\r"}, {30, "\r\n"}}
                                 << QList<QByteArray>{"A\r|", "\r\r\n|", ""};
    QTest::newRow("lone CRs and LFs")
        << Reads{{0, "A\rB\nC\n\rD\r"}}
        << QList<QByteArray>{"A\r|", "B\n|", "C\n|", "\r|", "D\r|", ""};
    QTest::newRow("screen clear among other lines")
        << Reads{{0, "hello\r\n\x1b[2J\rafter\r\n"}} << QList<QByteArray>{"after\r\n|", ""};
    QTest::newRow("screen clear split at a read end")
        << Reads{{0, "one\r\n\x1b[2"}, {1, "J\r\ntwo\r\n"}} << QList<QByteArray>{"two\r\n|", ""};
    QTest::newRow("screen clear let go before its end")
        << Reads{{0, "one\r\n\x1b[2J"}, {60, "\r\n"}} << QList<QByteArray>{""};
    QTest::newRow("screen clear ended by a quiet CR, its LF later")
        << Reads{{0, "x\r\n\x1b[2J\r"}, {60, "\nnext\r\n"}} << QList<QByteArray>{"next\r\n|", ""};
    QTest::newRow("screen clear with text in front is a line")
        << Reads{{0, "A\x1b[2J\r\n"}} << QList<QByteArray>{"A\x1b[2J\r\n|", ""};
    QTest::newRow("screen clear without its end is text")
        << Reads{{0, "\x1b[2J"}} << QList<QByteArray>{"\x1b[2J"};
    QTest::newRow("a NUL is a byte like another")
        << Reads{{0, QByteArray(1, '\0')}, {60, "A\r\n"}}
        << QList<QByteArray>{QByteArray("\0A\r\n|", 5), ""};
    QTest::newRow("TABs") << Reads{{0, "a\t"}, {60, "b\r\n\t\tc\r\n"}}
                          << QList<QByteArray>{"a\tb\r\n|", "\t\tc\r\n|", ""};

    Reads many;
    QByteArray clears;
    for (int i = 0; i < 1000; ++i)
        clears += "line\r\n\x1b[2J\r\n";
    for (qsizetype at = 0; at < clears.size(); at += 7)
        many.append({0, clears.mid(at, 7)});
    many.append({0, "end\r\n"});
    QTest::newRow("a thousand clears in reads of 7 bytes")
        << many << QList<QByteArray>{"end\r\n|", ""};

    Reads cut;
    const QByteArray longLine(5 * LineGatherer::fullSize, 'x');
    for (qsizetype at = 0; at < longLine.size(); at += 1000)
        cut.append({0, longLine.mid(at, 1000)});
    cut.append({0, "\r\n"});
    QTest::newRow("pieces cut for length") << cut << QList<QByteArray>{longLine + "\r\n|", ""};

    // CR CR LF and CR LF split at every point, with a short and a long pause.
    for (const QByteArray& stream : {QByteArray("A\r\r\nB\r\n"), QByteArray("A\r\nB\r\n")}) {
        for (qsizetype at = 1; at < stream.size(); ++at) {
            for (const int pause : {1, 50}) {
                QTest::addRow("%s cut at %lld, %d ms", stream.toHex().constData(), qlonglong(at),
                              pause)
                    << Reads{{0, stream.first(at)}, {pause, stream.sliced(at)}}
                    << QList<QByteArray>{stream.first(stream.indexOf('B')) + "|", "B\r\n|", ""};
            }
        }
    }
}

void tst_LineGatherer::linesAreTheBytesWhateverTheReads() {
    QFETCH(Reads, reads);
    QFETCH(QList<QByteArray>, lines);

    const QList<QByteArray> inReads = played(reads);
    QCOMPARE(inReads.sliced(1), lines);
    QCOMPARE(inReads, played({{0, joined(reads)}}));
}

void tst_LineGatherer::readEndingMidLineJoinsTheNext() {
    QCOMPARE(gathered("HEL"), Parts{});
    m_clock.advance(5ms);
    QCOMPARE(gathered("LO\r\n"), Parts{line("HELLO", "\r\n")});
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
}

void tst_LineGatherer::linesOfAReadGoAtOnce() {
    QCOMPARE(gathered("ONE\r\nTWO\nTHR"), (Parts{line("ONE", "\r\n"), line("TWO", "\n")}));
    QCOMPARE(m_gatherer->untilQuiet(), 20ms);
    QCOMPARE(gathered("EE\r"), Parts{});
    QCOMPARE(gathered("\r\n"), Parts{line("THREE", "\r\r\n")});
}

// A console repaints, and a log arms its timer, once a hand-over: a read's
// lines come in one, however many. The part of a line let go earlier is
// still there for the first of them to show.
void tst_LineGatherer::aReadIsOneHandOver() {
    QList<Parts> handOvers;
    const LineGatherer::Sink sink = [&handOvers](std::span<const DeviceLine> lines) {
        Parts parts;
        keptIn(parts)(lines);
        handOvers.append(parts);
    };
    QByteArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "line " + QByteArray::number(i) + "\r\n";
    m_gatherer->gather(hundred + "> ", sink);
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(handOvers[0].size(), 100);
    QCOMPARE(handOvers[0][99], line("line 99", "\r\n"));

    handOvers.clear();
    m_clock.advance(LineGatherer::quietTime);
    m_gatherer->gather("ok\r\nnext\r\n", sink);
    QCOMPARE(handOvers, (QList<Parts>{{line("> ", {})},
                                      {{DeviceLine::Kind::Line, "ok", "\r\n", 2, "> "},
                                       line("next", "\r\n")}}));
}

void tst_LineGatherer::heldPieceGoesAfterQuiet() {
    QCOMPARE(gathered("> "), Parts{});
    QCOMPARE(m_gatherer->untilQuiet(), 20ms);
    m_clock.advance(19ms);
    QCOMPARE(m_gatherer->untilQuiet(), 1ms);
    QCOMPARE(quietPart(), std::nullopt);
    m_clock.advance(1ms);
    QCOMPARE(m_gatherer->untilQuiet(), 0ms);
    QCOMPARE(quietPart(), line("> ", {}));
    QCOMPARE(quietPart(), std::nullopt);
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
    // What follows goes on with the same line, and knows what went before it.
    QCOMPARE(gathered("ok\r"), Parts{});
    QCOMPARE(gathered("\n"), (Parts{{DeviceLine::Kind::Line, "ok", "\r\n", 2, "> "}}));
}

void tst_LineGatherer::everyReadRestartsTheQuiet() {
    QCOMPARE(gathered("A"), Parts{});
    m_clock.advance(15ms);
    QCOMPARE(gathered("B"), Parts{});
    m_clock.advance(15ms);
    QCOMPARE(quietPart(), std::nullopt);
    QCOMPARE(m_gatherer->untilQuiet(), 5ms);
    m_clock.advance(5ms);
    QCOMPARE(quietPart(), line("AB", {}));
}

// The window was busy past the quiet time while the device went on sending:
// the line was not quiet, and the late read is its rest.
void tst_LineGatherer::lateReadContinuesTheHeldLine() {
    QCOMPARE(gathered("HEL"), Parts{});
    m_clock.advance(30ms);
    m_gatherer->restartQuiet();
    QCOMPARE(quietPart(), std::nullopt);
    QCOMPARE(gathered("LO\r\n"), Parts{line("HELLO", "\r\n")});
}

void tst_LineGatherer::emptyReadChangesNothing() {
    QCOMPARE(gathered({}), Parts{});
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
    QCOMPARE(gathered("A"), Parts{});
    m_clock.advance(15ms);
    QCOMPARE(gathered({}), Parts{});
    m_clock.advance(5ms);
    QCOMPARE(quietPart(), line("A", {}));
}

// A line that ends at a CR shows once quiet, and does not wait for the next
// byte; a second CR waits, as it may still be part of CR CR LF.
void tst_LineGatherer::quietCrEndsItsLineAndTheLfFollows() {
    QCOMPARE(gathered("OK\r\r"), Parts{});
    m_clock.advance(LineGatherer::quietTime);
    QCOMPARE(quietPart(), line("OK", "\r"));
    QVERIFY(!m_gatherer->holding());
    QCOMPARE(m_gatherer->untilQuiet(), std::nullopt);
    m_clock.advance(1s);
    QCOMPARE(gathered("\nNEXT\n"),
             (Parts{{DeviceLine::Kind::MoreEnd, {}, "\r\n", 0, {}}, line("NEXT", "\n")}));
}

void tst_LineGatherer::fullLineGoesOnInParts() {
    const QByteArray full(LineGatherer::fullSize, 'x');
    QCOMPARE(gathered(full.first(4000)), Parts{});
    QCOMPARE(gathered(full.sliced(4000)), Parts{line(full, {})});
    QCOMPARE(gathered("y\r\n"),
             (Parts{{DeviceLine::Kind::Line, "y", "\r\n", LineGatherer::fullSize, {}}}));
}

void tst_LineGatherer::endOfStreamLetsAllGo_data() {
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<Parts>("parts");
    QTest::newRow("a piece") << QByteArray("login: ") << Parts{line("login: ", {})};
    QTest::newRow("a CR ends its line alone") << QByteArray("OK\r") << Parts{line("OK", "\r")};
    QTest::newRow("two CRs, two lines")
        << QByteArray("OK\r\r") << Parts{line("OK", "\r"), line({}, "\r")};
    QTest::newRow("nothing held") << QByteArray("OK\r\n") << Parts{};
}

// The port closes: nothing held is lost, and what the next connection reads
// begins a line of its own.
void tst_LineGatherer::endOfStreamLetsAllGo() {
    QFETCH(QByteArray, read);
    QFETCH(Parts, parts);
    (void)gathered(read);
    QCOMPARE(endOfStream(), parts);
    QVERIFY(!m_gatherer->holding());
    QCOMPARE(gathered("\nNEXT\r\n"), (Parts{line({}, "\n"), line("NEXT", "\r\n")}));
}

// Each read after a pause in milliseconds, a quiet part let go when due: the
// whole line that is known while its CR waits for what follows, for a wait
// that matches lines to take at once.
void tst_LineGatherer::aLineHeldAtItsCrIsKnown_data() {
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<std::optional<QByteArray>>("line");
    QTest::newRow("a CR") << Reads{{0, "OK\r"}} << std::optional<QByteArray>("OK");
    QTest::newRow("after lines of the same read")
        << Reads{{0, "A\r\nB\nC\r"}} << std::optional<QByteArray>("C");
    QTest::newRow("two CRs: the first ends it")
        << Reads{{0, "OK\r\r"}} << std::optional<QByteArray>("OK");
    QTest::newRow("an empty line") << Reads{{0, "\r"}} << std::optional<QByteArray>("");
    QTest::newRow("a line in quiet parts")
        << Reads{{0, "HEL"}, {25, "L"}, {25, "O\r"}} << std::optional<QByteArray>("HELLO");
    QTest::newRow("no CR yet") << Reads{{0, "OK"}} << std::optional<QByteArray>();
    QTest::newRow("its LF came") << Reads{{0, "OK\r"}, {5, "\n"}} << std::optional<QByteArray>();
    QTest::newRow("the next line began")
        << Reads{{0, "OK\r"}, {5, "N"}} << std::optional<QByteArray>();
    QTest::newRow("let go at its CR when quiet")
        << Reads{{0, "OK\r"}, {25, ""}} << std::optional<QByteArray>();
    QTest::newRow("too long to keep")
        << Reads{{0, QByteArray(LineGatherer::fullSize, 'x')}, {0, "y\r"}}
        << std::optional<QByteArray>();
}

void tst_LineGatherer::aLineHeldAtItsCrIsKnown() {
    QFETCH(Reads, reads);
    QFETCH(std::optional<QByteArray>, line);
    for (const auto& [pause, bytes] : reads) {
        m_clock.advance(std::chrono::milliseconds(pause));
        (void)quietPart();
        (void)gathered(bytes);
    }
    QCOMPARE(m_gatherer->endingLine(), line);
}

QTEST_GUILESS_MAIN(tst_LineGatherer)
#include "tst_linegatherer.moc"
