/*
 * Writes files of steps into a temporary folder, reads them with StepFile::read() and compares
 * either the kinds of the steps or the exact message of the refusal. One table drives the accepted
 * and the refused files; files that cannot be opened have a test of their own, as their message
 * has another form. A file is taken whole or not at all: a mistake on a later line refuses the
 * good lines before it too.
 */
#include "steps/StepFile.h"
#include "support/BmpFixture.h"
#include "support/FailureText.h"

#include <QTemporaryDir>
#include <QtTest>

// A file of steps as the window reads it before sending anything: text
// only, at most StepFile::largest, in the line format; else one message that
// names the file and why.
class tst_StepFile final : public QObject {
    Q_OBJECT
private slots:
    void filesTakenAndRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The steps' kinds in order, or empty for a refusal.
        QTest::addColumn<QString>("kinds");
        // This column decides which way a row goes. Empty kinds alone do not mean a refusal, since
        // an empty file is accepted and has no steps.
        QTest::addColumn<QString>("refusal");
        const QString command = QStringLiteral("C");
        // CR LF, LF and a lone CR each end a line, and the blank line gives no step: "a", the
        // expect, the wait and "last" make CEWC.
        QTest::newRow("ASCII, every line end, no end at the last")
            << QByteArray("a\r\n#expect ^ok$\n\n#wait 10\rlast") << "CEWC" << QString();
        QTest::newRow("TAB is text") << QByteArray("a\tb\n") << command << QString();
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac\n") << command << QString();
        // 0xe9 would open a three-byte UTF-8 sequence, but a line end follows it, so the bytes are
        // not UTF-8 and are taken as Latin-1.
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("caf\xe9\n") << command << QString();
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        // The length is given because a QByteArray made from a plain literal would end at the NUL,
        // and the row would test "a\nb" instead.
        QTest::newRow("a NUL byte") << QByteArray("a\nb\0c\n", 6) << QString()
                                    << "not sent: it is not text: line 2 holds a NUL byte.";
        // The blank second line counts, so the number in the message is that of the line in the
        // file, not of the step.
        QTest::newRow("ESC") << QByteArray("a\n\n\x1b[2J\n") << QString()
                             << "not sent: it is not text: byte 0x1b on line 3 is a control "
                                "character.";
        QTest::newRow("DEL") << QByteArray("\x7f") << QString()
                             << "not sent: it is not text: byte 0x7f on line 1 is a control "
                                "character.";
        // Every byte string would be Latin-1 but for its controls.
        QTest::newRow("neither UTF-8 nor Latin-1")
            << QByteArray("\xe9t\xe9\n\x93quoted\x94\n") << QString()
            << "not sent: it is not text: byte 0x93 on line 2 is neither UTF-8 nor a Latin-1 "
               "character.";
        QTest::newRow("a mistake in the format, after good lines")
            << QByteArray("a\n#expect (\n") << QString()
            << "not sent: line 2: #expect \"(\" is not a pattern: missing closing parenthesis at "
               "offset 1.";
        QTest::newRow("a mistake on the last line, without its end")
            << QByteArray("a\n#wait x") << QString()
            << "not sent: line 2: #wait needs a number of milliseconds from 0 on, not \"x\".";
        // The limit itself is still allowed: 1048576 line ends are as many blank lines, and so no
        // steps. One byte more, in the next row, is refused.
        QTest::newRow("as large as a script may be")
            << QByteArray(StepFile::largest, '\n') << QString() << QString();
        QTest::newRow("larger than a script may be")
            << QByteArray(StepFile::largest + 1, '\n') << QString()
            << "not sent: at 1048577 bytes it is larger than a file of commands may be (1048576 "
               "bytes).";
    }
    void filesTakenAndRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kinds);
        QFETCH(QString, refusal);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("steps.txt"));
        writeFile(path, bytes);
        const auto steps = StepFile::read(path);
        if (refusal.isEmpty()) {
            QVERIFY2(steps.ok(), qPrintable(failureText(steps)));
            // Each step adds the letter at its kind's numeric value, so the letters must stay in
            // the order of the enum: a kind added or moved there needs the same change here.
            QString got;
            for (const SendStep& step : steps.value())
                got += QStringLiteral("CPEW")[int(step.kind)];
            QCOMPARE(got, kinds);
            return;
        }
        // A refusal begins with the file's path, which differs from run to run and is therefore
        // put before the table's text here.
        QCOMPARE(failureText(steps), path + QStringLiteral(": ") + refusal);
    }

    void aFileThatCannotBeRead() {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("missing.txt"));
        QCOMPARE(failureText(StepFile::read(path)),
                 path + QStringLiteral(" cannot be read: No such file or directory."));
        // A folder exists and yet cannot be read as a file; it must give the system's reason too,
        // rather than pass for an empty file.
        QCOMPARE(failureText(StepFile::read(folder.path())),
                 folder.path() + QStringLiteral(" cannot be read: Is a directory."));
    }
};

QTEST_GUILESS_MAIN(tst_StepFile)
#include "tst_stepfile.moc"
