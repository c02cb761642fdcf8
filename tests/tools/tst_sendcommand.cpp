#include "support/PlayedReads.h"
#include "tools/send/DeviceLines.h"
#include "tools/send/InputLines.h"
#include "tools/send/SendCommand.h"

#include <QtTest>

class tst_SendCommand final : public QObject {
    Q_OBJECT
private slots:
    // Where the command lines come from: standard input only when nothing else
    // is to be sent and no one could be typing there.
    void whatIsSent_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inputIsTerminal");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<bool>("fromInput");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("commands, in order")
            << QStringList{"P", "--command", "b", "--command", "a"} << false
            << QList<QByteArray>{"b", "a"} << false << QString() << 300;
        QTest::newRow("an empty command") << QStringList{"P", "--command", ""} << true
                                          << QList<QByteArray>{""} << false << QString() << 300;
        QTest::newRow("input from a pipe")
            << QStringList{"P"} << false << QList<QByteArray>{} << true << QString() << 300;
        QTest::newRow("a picture leaves the input alone")
            << QStringList{"P", "--picture", "f.png", "--wait", "0"} << false << QList<QByteArray>{}
            << false << "f.png" << 0;
        QTest::newRow("commands and a picture")
            << QStringList{"P", "--picture=f.bmp", "--command", "x", "--wait=1500"} << true
            << QList<QByteArray>{"x"} << false << "f.bmp" << 1500;
        QTest::newRow("Latin-1 as the window sends it")
            << QStringList{"P", "--command", "caf\u00e9 \u20ac"} << true
            << QList<QByteArray>{"caf\xe9 ?"} << false << QString() << 300;
    }
    void whatIsSent() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, inputIsTerminal);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(bool, fromInput);
        QFETCH(QString, picture);
        QFETCH(int, waitMs);
        const SendCommandOutcome outcome =
            parseSendCommand(QStringList{"glcdterm-send"} + arguments, inputIsTerminal);
        QVERIFY2(outcome.command, qPrintable(outcome.message.text));
        QCOMPARE(outcome.command->port, QStringLiteral("P"));
        QCOMPARE(outcome.command->commands, commands);
        QCOMPARE(outcome.command->commandsFromInput, fromInput);
        QCOMPARE(outcome.command->picture, picture);
        QCOMPARE(outcome.command->wait.count(), waitMs);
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
            << QStringList{"P", "Q", "--command", "x"} << "unexpected argument Q";
        QTest::newRow("an empty picture name")
            << QStringList{"P", "--picture="} << "--picture needs a file name";
        QTest::newRow("a bad threshold") << QStringList{"P", "--picture", "f", "--threshold", "300"}
                                         << "--threshold needs a number from 0 to 255, not \"300\"";
        QTest::newRow("a CR in a command") << QStringList{"P", "--command", "a\rb"}
                                           << "--command takes one line, without a line break";
        QTest::newRow("a wait that is no number")
            << QStringList{"P", "--command", "x", "--wait", "soon"}
            << "--wait needs a number of milliseconds from 0 on, not \"soon\"";
        QTest::newRow("a timeout of nothing")
            << QStringList{"P", "--command", "x", "--timeout", "0"}
            << "--timeout needs a number of milliseconds from 1 on, not \"0\"";
    }
    void mistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const SendCommandOutcome outcome =
            parseSendCommand(QStringList{"glcdterm-send"} + arguments, true);
        QVERIFY(!outcome.command);
        QCOMPARE(outcome.message.exitCode, 2);
        QCOMPARE(outcome.message.text,
                 QStringLiteral("glcdterm-send: %1\nUsage: glcdterm-send [options] PORT\n")
                     .arg(message));
    }

    // However the reads cut it, each line goes once, without its line end.
    void inputLines_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("LF, CR LF and CR")
            << QList<QByteArray>{"a\nb\r\nc\rd"} << QList<QByteArray>{"a", "b", "c", "d"};
        QTest::newRow("CR LF cut between two reads")
            << QList<QByteArray>{"a\r", "\nb\n"} << QList<QByteArray>{"a", "b"};
        QTest::newRow("a line over three reads")
            << QList<QByteArray>{"lo", "ng li", "ne\n"} << QList<QByteArray>{"long line"};
        QTest::newRow("empty lines")
            << QList<QByteArray>{"\n\r\n\r\r", "x\n\n"} << QList<QByteArray>{"x"};
        QTest::newRow("bytes unchanged") << QList<QByteArray>{QByteArray("\x00\xff\x1b", 3) + "\n"}
                                         << QList<QByteArray>{QByteArray("\x00\xff\x1b", 3)};
        QTest::newRow("nothing") << QList<QByteArray>{} << QList<QByteArray>{};
    }
    void inputLines() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, lines);
        InputLines input;
        QList<QByteArray> taken;
        for (const QByteArray& read : std::as_const(reads))
            taken += input.take(read);
        taken += input.end();
        QCOMPARE(taken, lines);
    }

    // What stdout gets of the bytes received in one read, then a pause: the
    // lines the console shows, each ended by LF, bytes unchanged.
    void deviceOutput_data() {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("a reply") << QByteArray("? hi\r") << QByteArray("? hi\n");
        QTest::newRow("CR LF, one line end") << QByteArray("ok\r\n") << QByteArray("ok\n");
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
        QTest::newRow("a prompt goes without a line end") << QByteArray("> ") << QByteArray("> ");
    }
    void deviceOutput() {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, output);
        QByteArray written;
        inOneRead(read, [&written](std::span<const DeviceLine> lines) {
            for (const DeviceLine& line : lines)
                written += ::deviceOutput(line);
        });
        QCOMPARE(written, output);
    }
};

QTEST_GUILESS_MAIN(tst_SendCommand)
#include "tst_sendcommand.moc"
