#include "sim/SimOptions.h"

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

SimOptionsOutcome parse(const QStringList& arguments) {
    return parseSimOptions(QStringList{QStringLiteral("glcdterm-sim")} + arguments);
}

} // namespace

void tst_SimOptions::defaults() {
    const auto outcome = parse({});
    QVERIFY(outcome.options);
    QCOMPARE(outcome.options->name, QStringLiteral("glcdterm-sim"));
    QVERIFY(!outcome.options->headless);
    QVERIFY(outcome.options->pngPath.isEmpty());
    QVERIFY(outcome.options->showPath.isEmpty());
    QVERIFY(!outcome.options->lineRate);
    QCOMPARE(outcome.options->replyDelay, 0ms);
    QVERIFY(!outcome.options->flood);
    QVERIFY(!outcome.options->floodDuration);
}

void tst_SimOptions::everyOption() {
    const auto outcome =
        parse({QStringLiteral("--name"), QStringLiteral("bench 1"), QStringLiteral("--headless"),
               QStringLiteral("--png"), QStringLiteral("/tmp/d.png"), QStringLiteral("--show"),
               QStringLiteral("/tmp/p.bmp"), QStringLiteral("--line-rate"),
               QStringLiteral("--reply-delay"), QStringLiteral("250"), QStringLiteral("--flood"),
               QStringLiteral("--flood-seconds"), QStringLiteral("3")});
    QVERIFY2(outcome.options, qPrintable(outcome.message.text));
    QCOMPARE(outcome.options->name, QStringLiteral("bench 1"));
    QVERIFY(outcome.options->headless);
    QCOMPARE(outcome.options->pngPath, QStringLiteral("/tmp/d.png"));
    QCOMPARE(outcome.options->showPath, QStringLiteral("/tmp/p.bmp"));
    QVERIFY(outcome.options->lineRate);
    QCOMPARE(outcome.options->replyDelay, 250ms);
    QVERIFY(outcome.options->flood);
    QCOMPARE(outcome.options->floodDuration, std::optional(3s));
}

void tst_SimOptions::mistakes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--fast")} << QStringLiteral("fast");
    QTest::newRow("stray argument")
        << QStringList{QStringLiteral("COM1")} << QStringLiteral("COM1");
    QTest::newRow("name with a slash")
        << QStringList{QStringLiteral("--name"), QStringLiteral("a/b")} << QStringLiteral("--name");
    QTest::newRow("empty png") << QStringList{QStringLiteral("--png=")} << QStringLiteral("--png");
    QTest::newRow("empty show") << QStringList{QStringLiteral("--show=")}
                                << QStringLiteral("--show");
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
    QVERIFY(!outcome.options);
    QCOMPARE(outcome.message.exitCode, 2);
    // One line: what is wrong, then the usage.
    const QString& told = outcome.message.text;
    QVERIFY2(told.startsWith(u"glcdterm-sim: ") && told.contains(mentioned)
                 && told.endsWith(u". Usage: glcdterm-sim [options]\n") && told.count(u'\n') == 1,
             qPrintable(told));
}

void tst_SimOptions::help() {
    const auto outcome = parse({QStringLiteral("--help")});
    QVERIFY(!outcome.options);
    QCOMPARE(outcome.message.exitCode, 0);
    QVERIFY(outcome.message.text.startsWith(u"Usage: glcdterm-sim [options]\n"));
    for (const char* option : {"--name", "--headless", "--png", "--show", "--line-rate",
                               "--reply-delay", "--flood", "--flood-seconds", "--version"})
        QVERIFY2(outcome.message.text.contains(QLatin1StringView(option)), option);
}

QTEST_GUILESS_MAIN(tst_SimOptions)
#include "tst_simoptions.moc"
