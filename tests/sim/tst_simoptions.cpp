/*
 * Checks how the simulator's command line becomes either a SimOptions value or a ProgramMessage.
 * The tests go through the local parse, which puts the program's name in front as in a real
 * argument list, and then look at one side of the Result: the options when it is ok, the text and
 * exit code otherwise. The help also arrives on the failure side, so a caller tells it from a
 * mistake by the exit code, 0 against 2.
 */
#include "sim/SimOptions.h"
#include "support/FailureText.h"

#include <QtTest>

using namespace std::chrono_literals;

class tst_SimOptions final : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void everyOption();
    void mistakes_data();
    void mistakes();
    void help();
};

namespace {

Result<SimOptions, ProgramMessage> parse(const QStringList& arguments) {
    return parseSimOptions(QStringList{QStringLiteral("glcdterm-sim")} + arguments);
}

} // namespace

void tst_SimOptions::defaults() {
    const auto outcome = parse({});
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value().name, QStringLiteral("glcdterm-sim"));
    QVERIFY(!outcome.value().headless);
    QVERIFY(outcome.value().pngPath.isEmpty());
    QVERIFY(outcome.value().showPath.isEmpty());
    QVERIFY(!outcome.value().lineRate);
    QCOMPARE(outcome.value().replyDelay, 0ms);
    QVERIFY(!outcome.value().flood);
    // Empty means that no duration was given, which is not the same as zero seconds: mistakes_data
    // has zero refused.
    QVERIFY(!outcome.value().floodDuration);
}

// All these options are given at once, so none may swallow another or its value. The list is
// already split, so the space in "bench 1" is part of the name.
void tst_SimOptions::everyOption() {
    const auto outcome =
        parse({QStringLiteral("--name"), QStringLiteral("bench 1"), QStringLiteral("--headless"),
               QStringLiteral("--png"), QStringLiteral("/tmp/d.png"), QStringLiteral("--show"),
               QStringLiteral("/tmp/p.bmp"), QStringLiteral("--line-rate"),
               QStringLiteral("--reply-delay"), QStringLiteral("250"), QStringLiteral("--flood"),
               QStringLiteral("--flood-seconds"), QStringLiteral("3")});
    QVERIFY2(outcome.ok(), qPrintable(failureText(outcome)));
    QCOMPARE(outcome.value().name, QStringLiteral("bench 1"));
    QVERIFY(outcome.value().headless);
    QCOMPARE(outcome.value().pngPath, QStringLiteral("/tmp/d.png"));
    QCOMPARE(outcome.value().showPath, QStringLiteral("/tmp/p.bmp"));
    QVERIFY(outcome.value().lineRate);
    QCOMPARE(outcome.value().replyDelay, 250ms);
    QVERIFY(outcome.value().flood);
    // Compared as an optional, so a missing duration fails the check instead of being read.
    QCOMPARE(outcome.value().floodDuration, std::optional(3s));
}

// Each row pairs wrong arguments with a word that the message must contain, so that the user
// learns which argument was at fault.
void tst_SimOptions::mistakes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--fast")} << QStringLiteral("fast");
    QTest::newRow("stray argument")
        << QStringList{QStringLiteral("COM1")} << QStringLiteral("COM1");
    QTest::newRow("name with a slash")
        << QStringList{QStringLiteral("--name"), QStringLiteral("a/b")} << QStringLiteral("--name");
    // The equals sign with nothing after it gives the option an empty value. That must be refused,
    // since an empty path already stands for an option not given, as defaults shows.
    QTest::newRow("empty png") << QStringList{QStringLiteral("--png=")} << QStringLiteral("--png");
    QTest::newRow("empty show") << QStringList{QStringLiteral("--show=")}
                                << QStringLiteral("--show");
    // The value starts with a dash like an option, yet the message must name --reply-delay.
    QTest::newRow("negative delay")
        << QStringList{QStringLiteral("--reply-delay"), QStringLiteral("-5")}
        << QStringLiteral("--reply-delay");
    QTest::newRow("delay not a number")
        << QStringList{QStringLiteral("--reply-delay"), QStringLiteral("soon")}
        << QStringLiteral("--reply-delay");
    QTest::newRow("flood seconds without flood")
        << QStringList{QStringLiteral("--flood-seconds"), QStringLiteral("2")}
        << QStringLiteral("--flood");
    QTest::newRow("no flood seconds")
        << QStringList{QStringLiteral("--flood"), QStringLiteral("--flood-seconds"),
                       QStringLiteral("0")}
        << QStringLiteral("--flood-seconds");
}

void tst_SimOptions::mistakes() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentioned);
    const auto outcome = parse(arguments);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.failure().exitCode, 2);
    // One line: what is wrong, then the usage.
    const QString& told = outcome.failure().text;
    // A single newline that is also the last character makes the text one line. The text serves as
    // the failure message too, so a failing row shows it whole.
    QVERIFY2(told.startsWith(u"glcdterm-sim: ") && told.contains(mentioned)
                 && told.endsWith(u". Usage: glcdterm-sim [options]\n") && told.count(u'\n') == 1,
             qPrintable(told));
}

void tst_SimOptions::help() {
    const auto outcome = parse({QStringLiteral("--help")});
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.failure().exitCode, 0);
    QVERIFY(outcome.failure().text.startsWith(u"Usage: glcdterm-sim [options]\n"));
    // The option's name doubles as the failure message, so the one missing from the help is named.
    for (const char* option : {"--name", "--headless", "--png", "--show", "--line-rate",
                               "--reply-delay", "--flood", "--flood-seconds", "--version"})
        QVERIFY2(outcome.failure().text.contains(QLatin1StringView(option)), option);
}

QTEST_GUILESS_MAIN(tst_SimOptions)
#include "tst_simoptions.moc"
