/*
 * Checks how glcdterm-send turns its arguments or its input into steps, and how bytes received
 * become output. Argument lists go through parseSendCommand(), which yields a command or a failure
 * with its text and exit code. Input goes through StepLines, read by read with take() and then
 * once with end(), since the last line may lack a line end. Both ways give SendStep lists, which
 * described() puts into words so that kind, content and place are compared at once. Received bytes
 * go through inOneRead() as DeviceLine spans, whose output is gathered and compared byte for byte.
 */
#include "steps/StepLines.h"
#include "support/FailureText.h"
#include "support/PlayedReads.h"
#include "tools/send/DeviceLines.h"
#include "tools/send/SendCommand.h"

#include <QtTest>

namespace {

// Steps in words, to compare: "command BYTES", "picture FILE", "expect REGEX",
// "wait MS", each with its place.
QStringList described(const QList<SendStep>& steps) {
    QStringList words;
    for (const SendStep& step : steps) {
        switch (step.kind) {
        case SendStep::Kind::Command:
            // Latin-1 turns each byte into one character, so different bytes never look alike.
            // Both values go into one arg() call, which leaves a "%1" inside a command as it is.
            words << QStringLiteral("%1: command %2")
                         .arg(step.place, QString::fromLatin1(step.bytes));
            break;
        case SendStep::Kind::Picture:
            words << QStringLiteral("%1: picture %2").arg(step.place, step.file);
            break;
        case SendStep::Kind::Expect:
            words << QStringLiteral("%1: expect %2").arg(step.place, step.pattern.pattern());
            break;
        case SendStep::Kind::Wait:
            words << QStringLiteral("%1: wait %2").arg(step.place).arg(step.pause.count());
            break;
        }
    }
    return words;
}

} // namespace

class tst_SendCommand final : public QObject {
    Q_OBJECT
private slots:
    // Where the steps come from: standard input only when nothing else is to
    // be sent and no one could be typing there; the arguments' in their order,
    // each wait after the step before it.
    void whatIsSent_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inputIsTerminal");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("fromInput");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("commands, in order")
            << QStringList{"P", "--command", "b", "--command", "a"} << false
            << QStringList{"step 1: command b", "step 2: command a"} << false << 300 << false;
        // An empty command is still a step: on a terminal, where the port alone is refused as
        // nothing to send, this line parses.
        QTest::newRow("an empty command")
            << QStringList{"P", "--command", ""} << true << QStringList{"step 1: command "} << false
            << 300 << false;
        QTest::newRow("input from a pipe")
            << QStringList{"P"} << false << QStringList{} << true << 300 << false;
        // The input is no terminal here, yet it is not read, because the picture already gives a
        // step. A wait of 0 is within range.
        QTest::newRow("a picture leaves the input alone")
            << QStringList{"P", "--picture", "f.png", "--wait", "0"} << false
            << QStringList{"step 1: picture f.png"} << false << 0 << false;
        QTest::newRow("a picture and a command, in order")
            << QStringList{"P", "--picture=f.bmp", "--command", "x", "--wait=1500"} << true
            << QStringList{"step 1: picture f.bmp", "step 2: command x"} << false << 1500 << false;
        // The é has a Latin-1 byte and is kept; the euro sign has none and becomes a question
        // mark.
        QTest::newRow("Latin-1 as the window sends it")
            << QStringList{"P", "--command", "caf\u00e9 \u20ac"} << true
            << QStringList{"step 1: command caf\u00e9 ?"} << false << 300 << false;
        // Waits for a reply take numbers too. Two may follow one command, and the second still
        // counts as coming after it, so the picture is step 4.
        QTest::newRow("waits after a command and a picture")
            << QStringList{"P",     "--command", "v",     "--expect",      "^v\\d",  "--expect",
                           "ready", "--picture", "f.png", "--expect=done", "--quiet"}
            << false
            << QStringList{"step 1: command v", "step 2: expect ^v\\d", "step 3: expect ready",
                           "step 4: picture f.png", "step 5: expect done"}
            << false << 300 << true;
    }
    void whatIsSent() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, inputIsTerminal);
        QFETCH(QStringList, steps);
        QFETCH(bool, fromInput);
        QFETCH(int, waitMs);
        QFETCH(bool, quiet);
        const auto outcome =
            parseSendCommand(QStringList{"glcdterm-send"} + arguments, inputIsTerminal);
        QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
        QCOMPARE(outcome.value().port, QStringLiteral("P"));
        QCOMPARE(described(outcome.value().steps), steps);
        QCOMPARE(outcome.value().stepsFromInput, fromInput);
        QCOMPARE(outcome.value().wait.count(), waitMs);
        QCOMPARE(outcome.value().quiet, quiet);
    }

    void mistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing to send, on a terminal")
            << QStringList{"P"}
            << "nothing to send: give --command or --picture, or command lines on standard input";
        QTest::newRow("--list and a port")
            << QStringList{"--list", "P"} << "--list takes no PORT, --command or --picture";
        QTest::newRow("two ports")
            << QStringList{"P", "Q", "--command", "x"} << "unexpected argument \"Q\"";
        QTest::newRow("an empty picture name")
            << QStringList{"P", "--picture="} << "--picture takes a file name, not \"\"";
        QTest::newRow("a bad threshold") << QStringList{"P", "--picture", "f", "--threshold", "300"}
                                         << "--threshold takes a number from 0 to 255, not \"300\"";
        // The CR appears escaped in the message, which so stays on one line.
        QTest::newRow("a CR in a command")
            << QStringList{"P", "--command", "a\rb"}
            << "--command takes one line, without a line break, not \"a\\rb\"";
        QTest::newRow("a wait that is no number")
            << QStringList{"P", "--command", "x", "--wait", "soon"}
            << "--wait takes a number of milliseconds from 0 on, not \"soon\"";
        QTest::newRow("a timeout of nothing")
            << QStringList{"P", "--command", "x", "--timeout", "0"}
            << "--timeout takes a number of milliseconds from 1 on, not \"0\"";
        // Order counts: the command comes too late for the --expect before it.
        QTest::newRow("a wait after nothing") << QStringList{"P", "--expect", "x", "--command", "y"}
                                              << "--expect follows a --command or --picture";
        // The offset is where the pattern ends: "a(b" has three characters and the parenthesis is
        // still open after them.
        QTest::newRow("a pattern that is none")
            << QStringList{"P", "--command", "y", "--expect", "a(b"}
            << "--expect takes a pattern, not \"a(b\": missing closing parenthesis at offset 3";
    }
    void mistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto outcome = parseSendCommand(QStringList{"glcdterm-send"} + arguments, true);
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.failure().exitCode, 2);
        QCOMPARE(outcome.failure().text,
                 QStringLiteral("glcdterm-send: %1 Usage: glcdterm-send [options] PORT\n")
                     .arg(message.endsWith(u'.') ? message : message + u'.'));
    }

    // However the reads cut it, each line gives its step once, placed by its
    // line's number: LF, CR LF and a lone CR each end one.
    void stepLines_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("steps");
        // The d has no line end, so nothing but end() can tell that its line is complete.
        QTest::newRow("LF, CR LF and CR") << QList<QByteArray>{"a\nb\r\nc\rd"}
                                          << QStringList{"line 1: command a", "line 2: command b",
                                                         "line 3: command c", "line 4: command d"};
        QTest::newRow("CR LF cut between two reads")
            << QList<QByteArray>{"a\r", "\nb\n"}
            << QStringList{"line 1: command a", "line 2: command b"};
        QTest::newRow("a line over three reads")
            << QList<QByteArray>{"lo", "ng li", "ne\n"} << QStringList{"line 1: command long line"};
        QTest::newRow("empty lines")
            << QList<QByteArray>{"\n\r\n\r\r", "x\n\n"} << QStringList{"line 5: command x"};
        QTest::newRow("bytes unchanged") << QList<QByteArray>{QByteArray("\x00\xff\x1b", 3) + "\n"}
                                         << QStringList{QStringLiteral("line 1: command ")
                                                        + QString::fromLatin1("\x00\xff\x1b", 3)};
        QTest::newRow("nothing") << QList<QByteArray>{} << QStringList{};
        // Two # stand for a command that begins with one, so "##hash" sends "#hash". A bare
        // "#expect" is a step with an empty pattern, not a mistake.
        QTest::newRow("the steps of the format")
            << QList<QByteArray>{"version\n#expect ^v\\d+\n#wait 250\n##hash\n#expect\n"}
            << QStringList{"line 1: command version", "line 2: expect ^v\\d+", "line 3: wait 250",
                           "line 4: command #hash", "line 5: expect "};
        QTest::newRow("a pattern as Latin-1")
            << QList<QByteArray>{"#expect caf\xe9\n"}
            << QStringList{QStringLiteral("line 1: expect caf\u00e9")};
    }
    void stepLines() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, steps);
        // One StepLines serves the whole row, because it carries the unfinished line and the line
        // count from read to read.
        StepLines input;
        QList<SendStep> taken;
        for (const QByteArray& read : std::as_const(reads)) {
            auto more = input.take(read);
            QVERIFY2(more.ok(), qPrintable(failureText(more)));
            taken += more.value();
        }
        auto last = input.end();
        QVERIFY2(last.ok(), qPrintable(failureText(last)));
        taken += last.value();
        QCOMPARE(described(taken), steps);
    }

    // A mistake names its line and ends the reading; the lines before it,
    // read one a time, gave their steps.
    void stepLineMistakes_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("message");
        QTest::newRow("a pattern that is none")
            << QByteArray("x\n#expect (\ny\n") << QStringList{"line 1: command x"}
            << "line 2: #expect \"(\" is not a pattern: missing closing parenthesis at offset 1";
        QTest::newRow("a pause that is no number")
            << QByteArray("#wait soon\n") << QStringList{}
            << "line 1: #wait needs a number of milliseconds from 0 on, not \"soon\"";
        QTest::newRow("a word that is no step")
            << QByteArray("\n\n#expects x\n") << QStringList{}
            << "line 3: \"#expects x\" is no step: a line that begins with # is #expect REGEX or "
               "#wait MS, and one that begins with ## sends a command line that begins with #";
        QTest::newRow("a line too long")
            << QByteArray("x\n") + QByteArray(StepLines::longestLine + 1, 'x')
            << QStringList{"line 1: command x"}
            << QStringLiteral("line 2: longer than %1 bytes").arg(StepLines::longestLine);
    }
    void stepLineMistakes() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, before);
        QFETCH(QString, message);
        StepLines lines;
        QList<SendStep> taken;
        QString told;
        // Gives StepLines one line at a time, because a failed take() returns no steps and would
        // lose those of the lines before it in the same read. With "x\n#expect (\ny\n" the first
        // turn takes bytes 0 and 1, the second takes bytes 2 to 11 and fails, and the text in told
        // ends the loop before y. The <= allows one more turn at the end of the input, for end().
        for (qsizetype from = 0; told.isEmpty() && from <= input.size();) {
            const qsizetype lineEnd = input.indexOf('\n', from);
            const qsizetype to = lineEnd < 0 ? input.size() : lineEnd + 1;
            const auto read = to > from ? lines.take(input.sliced(from, to - from)) : lines.end();
            if (read.ok())
                taken += read.value();
            else
                told = read.failure();
            // After end(), from steps past the size, or the loop would call end() for ever.
            from = to == from ? to + 1 : to;
        }
        QCOMPARE(described(taken), before);
        QCOMPARE(told, message);
    }

    // What stdout gets of the bytes received in one read, then a pause: the
    // lines the console shows, each ended by LF, bytes unchanged.
    void deviceOutput_data() {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("a reply") << QByteArray("? hi\r") << QByteArray("? hi\n");
        QTest::newRow("CR LF, one line end") << QByteArray("ok\r\n") << QByteArray("ok\n");
        // The run CR CR LF is one line end, while CRs with text between them, as in the two
        // replies below, end a line each.
        QTest::newRow("CR CR LF, one line end") << QByteArray("ok\r\r\n") << QByteArray("ok\n");
        QTest::newRow("a lone LF and CR LF inside")
            << QByteArray("a\nb\r\nc\r") << QByteArray("a\nb\nc\n");
        QTest::newRow("an empty line") << QByteArray("\r") << QByteArray("\n");
        QTest::newRow("two replies in one read")
            << QByteArray("? a\r? b\r") << QByteArray("? a\n? b\n");
        QTest::newRow("the screen-clear line")
            << QByteArray("\x1b[2J\r") << QByteArray("\x1b[2J\n");
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        QTest::newRow("a NUL is a byte of its line")
            << QByteArray("a\0b\r", 4) << QByteArray("a\0b\n", 4);
        // The pause after the read brings out text that no line end has finished, and no LF is
        // added to it.
        QTest::newRow("a prompt goes without a line end") << QByteArray("> ") << QByteArray("> ");
    }
    void deviceOutput() {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, output);
        QByteArray written;
        // Gathers the output of every call, so the test does not depend on how the lines are split
        // between calls.
        inOneRead(read, [&written](std::span<const DeviceLine> lines) {
            // The :: reaches the free function; without it the name would be this class's slot of
            // the same name, which takes no argument.
            for (const DeviceLine& line : lines)
                written += ::deviceOutput(line);
        });
        QCOMPARE(written, output);
    }
};

QTEST_GUILESS_MAIN(tst_SendCommand)
#include "tst_sendcommand.moc"
