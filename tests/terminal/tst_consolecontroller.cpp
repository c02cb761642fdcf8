#include "terminal/ConsoleController.h"

#include "support/PtyTerminal.h"
#include "support/ReceivedText.h"

#include "terminal/Characters.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace std::chrono_literals;

using Terminal = PtyTerminal;

class tst_ConsoleController final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sendClick_data();
    void sendClick();
    void commandLeavesAtOnce();
    void emptyEntrySendsNothing();
    void clearConsoleClick();
    void replyInTwoPiecesIsOneLine();
    void screenClear_data();
    void screenClear();
    void heldPieceShowsAfterQuiet();
    void linesReadApartShowInOrder();
    void burstOfLinesShowsAsLines();
    void longLineWithoutLineEndArrivesWhole();
    void lineUnderWayEndsWithTheLink();
    void endedLinesOnlyWhileWanted();

private:
    std::unique_ptr<Terminal> m_terminal;
};

void tst_ConsoleController::init() {
    m_terminal = std::make_unique<Terminal>();
    QVERIFY(m_terminal->pty.open());
}

void tst_ConsoleController::cleanup() { m_terminal.reset(); }

void tst_ConsoleController::sendClick_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("two letters") << QStringLiteral("AB") << QByteArray("\x41\x42\x0d");
    QTest::newRow("blanks") << QStringLiteral("   ") << QByteArray("\x20\x20\x20\x0d");
    QTest::newRow("Latin-1 letter as its byte")
        << QStringLiteral(u"\u00e9") << QByteArray("\xe9\x0d");
    QTest::newRow("beyond Latin-1 is ?")
        << QStringLiteral(u"1\u20ac") << QByteArray("\x31\x3f\x0d");
    QTest::newRow("emoji is one ?") << QStringLiteral(u"\U0001F600") << QByteArray("\x3f\x0d");
    // What a paste of several lines leaves in a plain line edit, and what the entry shows of it.
    QTest::newRow("LF: a line each")
        << QStringLiteral("cmd1\ncmd2\ncmd3") << QByteArray("cmd1\rcmd2\rcmd3\r");
    QTest::newRow("CR LF and lone CR")
        << QStringLiteral("a\r\nb\rc\r\n") << QByteArray("a\rb\rc\r");
    QTest::newRow("marks: a line each") << QStringLiteral(u"a \u23CEb") << QByteArray("a \rb\r");
    QTest::newRow("empty lines left out")
        << QStringLiteral(u"\n\u23CEx\n\n \u23CE") << QByteArray("x\r \r");
}

void tst_ConsoleController::sendClick() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, wire);
    Terminal& t = *m_terminal;

    QSignalSpy sent(&t.controller, &ConsoleController::commandSent);
    QVERIFY(t.controller.Send_Click(typed));
    QTRY_COMPARE(t.pty.device.received().toHex(' '), wire.toHex(' '));
    // Each line is told apart, as it went, for the history.
    QStringList lines;
    for (const QList<QVariant>& signal : sent)
        lines << signal[0].toString();
    QCOMPARE(typedBytes(lines.join(u'\r')) + '\r', wire);
    QCOMPARE(shownText(t.Console), QString());
}

// Under a flood the event loop's next turn can be late: the command does not wait for it.
void tst_ConsoleController::commandLeavesAtOnce() {
    Terminal& t = *m_terminal;
    QVERIFY(t.controller.Send_Click(QStringLiteral("ver")));
    QCOMPARE(t.pty.device.receivedNow(), QByteArray("ver\r"));
}

void tst_ConsoleController::emptyEntrySendsNothing() {
    Terminal& t = *m_terminal;

    QVERIFY(!t.controller.Send_Click(QString()));
    QVERIFY(!t.controller.Send_Click(QStringLiteral("\r\n\n")));
    // The clear request marks where the empty send would have shown.
    t.controller.ClearConsole_Click();
    QTRY_COMPARE(t.pty.device.received(), QByteArray("0\r"));
    QCOMPARE(shownText(t.Console), QString());
}

void tst_ConsoleController::clearConsoleClick() {
    Terminal& t = *m_terminal;
    t.pty.device.write("READY\r");
    QTRY_COMPARE(receivedLines(t.Console), QList<QByteArray>{"READY"});

    t.controller.ClearConsole_Click();
    QTRY_COMPARE(t.pty.device.received().toHex(' '), QByteArray("\x30\x0d").toHex(' '));
    QCOMPARE(receivedLines(t.Console), QList<QByteArray>{"READY"});
}

void tst_ConsoleController::replyInTwoPiecesIsOneLine() {
    Terminal& t = *m_terminal;
    QElapsedTimer sinceFirst;

    sinceFirst.start();
    t.pty.device.write("HEL");
    QTRY_COMPARE(t.receives, 1);
    QTest::qWait(int(std::max<qint64>(0, 5 - sinceFirst.elapsed())));
    t.pty.device.write("LO\r");
    QTRY_COMPARE(receivedLines(t.Console), QList<QByteArray>{"HELLO"});
    QCOMPARE(t.receives, 2);
    QCOMPARE(shownText(t.Console), QStringLiteral("HELLO\n"));
}

// The device's screen clear, each write a read of its own: the console keeps
// what came after it, shown in the form given, and nothing of what came before.
void tst_ConsoleController::screenClear_data() {
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QList<QByteArray>>("kept");
    QTest::addColumn<QString>("shown");
    QTest::newRow("after a line") << QList<QByteArray>{"ONE\r", "\x1b[2J\r"} << false
                                  << QList<QByteArray>{} << QString();
    QTest::newRow("the earlier lines read apart")
        << QList<QByteArray>{"ONE\r", "TWO\r", "\x1b[2J\r"} << false << QList<QByteArray>{}
        << QString();
    QTest::newRow("among other lines in one read")
        << QList<QByteArray>{"ONE\r", "hello\r\n\x1b[2J\rafter\r\n"} << false
        << QList<QByteArray>{"after"} << QStringLiteral("after\n");
    // Shown as hex, the screen-clear line is still the clear.
    QTest::newRow("shown as hex") << QList<QByteArray>{"OK\r", "\x1b[2J\rafter\r\n"} << true
                                  << QList<QByteArray>{"after"}
                                  << QStringLiteral("61 66 74 65 72 0D 0A\n");
    QTest::newRow("split over reads") << QList<QByteArray>{"ONE\r\n\x1b", "[2", "J\r\n"} << false
                                      << QList<QByteArray>{} << QString();
    QTest::newRow("more than the sequence is a line")
        << QList<QByteArray>{"ONE\r", "\x1b[2J.\r\n"} << false
        << QList<QByteArray>{"ONE", "\x1b[2J."} << QStringLiteral(u"ONE\n\u238b[2J.\n");
}

void tst_ConsoleController::screenClear() {
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, hex);
    QFETCH(QList<QByteArray>, kept);
    QFETCH(QString, shown);
    Terminal& t = *m_terminal;
    for (const QByteArray& write : writes) {
        const int before = t.receives;
        t.pty.device.write(write);
        QTRY_COMPARE(t.receives, before + 1);
    }
    QTRY_COMPARE(shownText(t.Console, {false, hex}), shown);
    QCOMPARE(receivedLines(t.Console), kept);
    // A line end held for the quiet time brings nothing back.
    QTest::qWait(2 * int(LineGatherer::quietTime.count()));
    QCOMPARE(shownText(t.Console, {false, hex}), shown);
}

// The device's lines are written one read apart, so the second and third come
// within the frame of the view that the first one opened.
void tst_ConsoleController::linesReadApartShowInOrder() {
    Terminal& t = *m_terminal;
    for (const char* line : {"ONE\r", "TWO\r", "THREE\r"}) {
        const int before = t.receives;
        t.pty.device.write(line);
        QTRY_COMPARE(t.receives, before + 1);
    }
    // The last CR waits for the next byte, or for the quiet time.
    QTRY_COMPARE(receivedLines(t.Console), (QList<QByteArray>{"ONE", "TWO", "THREE"}));
    QCOMPARE(shownText(t.Console), QStringLiteral("ONE\nTWO\nTHREE\n"));
}

// Five lines written at once, taken in one read, are five lines of the console:
// the line ends inside the read end lines.
void tst_ConsoleController::burstOfLinesShowsAsLines() {
    Terminal& t = *m_terminal;
    t.pty.device.write("ONE\r\nTWO\r\nTHREE\r\nFOUR\r\nFIVE\r\n");
    QTRY_COMPARE(receivedLines(t.Console),
                 (QList<QByteArray>{"ONE", "TWO", "THREE", "FOUR", "FIVE"}));
    QCOMPARE(t.receives, 1);
    QCOMPARE(t.Console.lines().bytes(t.Console.lines().last() - 1), "FIVE\r\n");
}

// Far longer than a gathering may grow: the pieces cut for length go on with
// the same line, and no byte of it is taken for a terminator but the last.
void tst_ConsoleController::longLineWithoutLineEndArrivesWhole() {
    Terminal& t = *m_terminal;
    QByteArray line(5'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        line[i] = char('a' + (i + i / 26) % 26);
    const qsizetype piece = 1024;
    for (qsizetype at = 0; at < line.size(); at += piece) {
        t.pty.device.write(QByteArrayView(line).sliced(at, std::min(piece, line.size() - at)));
        QCoreApplication::processEvents();
    }
    t.pty.device.write("\r");
    QTRY_COMPARE(lineCount(t.Console), 1);
    const QByteArrayView shown = t.Console.lines().content(t.Console.lines().first());
    QCOMPARE(shown.size(), line.size());
    QVERIFY(shown == line);
    QVERIFY(t.receives > 10);
}

void tst_ConsoleController::heldPieceShowsAfterQuiet() {
    Terminal& t = *m_terminal;
    QElapsedTimer sinceWrite;

    sinceWrite.start();
    t.pty.device.write("> ");
    QTRY_COMPARE(t.Console.lines().content(t.Console.lines().last()), "> ");
    QVERIFY(sinceWrite.elapsed() >= LineGatherer::quietTime.count());
    QCOMPARE(receivedLines(t.Console), QList<QByteArray>{});
}

// A device gone mid-line, back on a new connection: its first line is its own.
void tst_ConsoleController::lineUnderWayEndsWithTheLink() {
    Terminal& t = *m_terminal;
    t.pty.device.write("partial");
    QTRY_COMPARE(t.receives, 1);
    t.controller.linkClosed();
    QCOMPARE(receivedLines(t.Console), QList<QByteArray>{"partial"});
    t.pty.device.write("next\r\n");
    QTRY_COMPARE(receivedLines(t.Console), (QList<QByteArray>{"partial", "next"}));
}

// The lines a wait takes are offered only while one is wanted, each once, whole,
// a line under way when they became wanted included: the flood offers none.
void tst_ConsoleController::endedLinesOnlyWhileWanted() {
    Terminal& t = *m_terminal;
    QList<QByteArray> offered;
    connect(&t.controller, &ConsoleController::lineEnded, this,
            [&](QByteArrayView line) { offered.append(line.toByteArray()); });
    t.pty.device.write("before\r\nhal");
    QTRY_COMPARE(shownText(t.Console), QStringLiteral("before\nhal"));
    QVERIFY(offered.isEmpty());

    t.controller.setLinesWanted(true);
    t.pty.device.write("f\r\nnext\r\n");
    QTRY_COMPARE(offered, (QList<QByteArray>{"half", "next"}));

    t.controller.setLinesWanted(false);
    t.pty.device.write("after\r\n");
    QTRY_COMPARE(receivedLines(t.Console).last(), QByteArray("after"));
    QCOMPARE(offered, (QList<QByteArray>{"half", "next"}));
}

QTEST_MAIN(tst_ConsoleController)
#include "tst_consolecontroller.moc"
