// The four programs' command lines side by side: each kind of mistake worded
// alike in every one, and each default shown in the help as its table has it.
#include "serial/DetectCom.h"
#include "sim/SimOptions.h"
#include "support/FakeDeviceLister.h"
#include "terminal/StartOptions.h"
#include "tools/picture/PictureCommand.h"
#include "tools/send/SendCommand.h"

#include <QtTest>

namespace {

// What the program's parser tells instead of running; exit code -1 when it would run.
ProgramMessage told(const QString& program, const QStringList& arguments) {
    // The parsers take the whole command line with the program's name first, so the rows list just
    // what follows it.
    const QStringList line = QStringList{program} + arguments;
    // The outcomes differ in type from parser to parser, so the lambda is generic and asks just
    // for ok() and failure(). The empty text matches neither a mistake nor the help, so a row that
    // wrongly parses fails its test instead of passing unseen.
    const auto message = [](const auto& parsed) {
        return parsed.ok() ? ProgramMessage{{}, -1} : parsed.failure();
    };
    // Any name not matched below falls through to glcdterm-picture, so a misspelt program in a row
    // would be tested as that one; commandLineOf() has the same order and the same fallback.
    if (program == u"glcdterm") {
        DetectCom probe(std::make_unique<FakeDeviceLister>());
        return message(parseStart(line, probe));
    }
    if (program == u"glcdterm-sim")
        return message(parseSimOptions(line));
    // The false says that standard input is no terminal. A port alone is then a complete command
    // line, so in {"P", "--bogus"} the option is the one mistake there is to tell.
    if (program == u"glcdterm-send")
        return message(parseSendCommand(line, false));
    return message(parsePictureCommand(line));
}

ProgramCommandLine commandLineOf(const QString& program) {
    if (program == u"glcdterm")
        return startCommandLine();
    if (program == u"glcdterm-sim")
        return simCommandLine();
    if (program == u"glcdterm-send")
        return sendCommandLine();
    return pictureCommandLine();
}

// An option's entry in the help, its wrapped lines joined.
QString entryOf(const QString& help, const QString& option) {
    // Goes through the help line by line and keeps a flag for whether the line belongs to the
    // wanted entry. The list stays empty when no entry opens, which helpShowsTheDefaults() checks
    // for.
    QStringList words;
    bool inEntry = false;
    for (const QString& line : help.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Decides anew at a line that begins with a dash, is blank or is not indented; an indented
        // line of plain text keeps the flag, being the rest of the entry above. So a wrapped line
        // must not begin with a dash. The space after the name keeps an option "wait" from opening
        // at "--waiting".
        if (trimmed.startsWith(u'-') || trimmed.isEmpty() || !line.startsWith(u' '))
            inEntry = trimmed.startsWith(QStringLiteral("--%1 ").arg(option));
        if (inEntry)
            words.append(trimmed);
    }
    // Joined by one space, a phrase cut by the wrapping is whole again: "; 300 unless" and
    // "given." give "; 300 unless given.".
    return words.join(u' ');
}

} // namespace

class tst_ProgramCommandLines final : public QObject {
    Q_OBJECT
private slots:
    void mistakes_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        const QString start = QStringLiteral(". Usage: glcdterm [options] [PORT]\n");
        const QString sim = QStringLiteral(". Usage: glcdterm-sim [options]\n");
        const QString send = QStringLiteral(". Usage: glcdterm-send [options] PORT\n");
        const QString picture = QStringLiteral(". Usage: glcdterm-picture [options] IN OUT\n");
        const auto row = [](const char* name, const char* program, const QStringList& arguments,
                            const QString& line) {
            QTest::addRow("%s: %s", program, name)
                << QString::fromLatin1(program) << arguments << line;
        };
        row("unknown option", "glcdterm", {"--bogus"}, "glcdterm: unknown option --bogus" + start);
        row("unknown option", "glcdterm-sim", {"--bogus"},
            "glcdterm-sim: unknown option --bogus" + sim);
        row("unknown option", "glcdterm-send", {"P", "--bogus"},
            "glcdterm-send: unknown option --bogus" + send);
        row("unknown option", "glcdterm-picture", {"a.png", "b.bmp", "--bogus"},
            "glcdterm-picture: unknown option --bogus" + picture);
        row("unknown short option", "glcdterm", {"-z"}, "glcdterm: unknown option -z" + start);
        row("unknown short option", "glcdterm-picture", {"-z", "a.png", "b.bmp"},
            "glcdterm-picture: unknown option -z" + picture);
        // The option stands last, so nothing is left to be its value; the message then names the
        // placeholder, here FILE.
        row("missing value", "glcdterm", {"--log"}, "glcdterm: --log needs FILE" + start);
        row("missing value", "glcdterm-sim", {"--name"}, "glcdterm-sim: --name needs NAME" + sim);
        row("missing value", "glcdterm-send", {"P", "--command", "x", "--wait"},
            "glcdterm-send: --wait needs MS" + send);
        row("missing value", "glcdterm-picture", {"a.png", "b.bmp", "--threshold"},
            "glcdterm-picture: --threshold needs N" + picture);
        // The = ties the value to the switch; set apart, "yes" would stand where PORT goes.
        row("a value for a switch", "glcdterm", {"--hex=yes"},
            "glcdterm: --hex takes no value, not \"yes\"" + start);
        row("a value for a switch", "glcdterm-sim", {"--headless=1"},
            "glcdterm-sim: --headless takes no value, not \"1\"" + sim);
        row("bad value", "glcdterm-sim", {"--reply-delay", "soon"},
            "glcdterm-sim: --reply-delay takes a number of milliseconds from 0 on, not \"soon\""
                + sim);
        row("bad value", "glcdterm-send", {"P", "--picture", "p.png", "--dither", "floyd"},
            "glcdterm-send: --dither takes none, floyd-steinberg, atkinson, jjn or bayer, not "
            "\"floyd\""
                + send);
        // Zero is out of range here, while --reply-delay counts from 0 on: the lower bound belongs
        // to the option, not to the kind of value.
        row("bad value", "glcdterm-send", {"P", "--command", "x", "--timeout", "0"},
            "glcdterm-send: --timeout takes a number of milliseconds from 1 on, not \"0\"" + send);
        row("bad value", "glcdterm-picture", {"a.png", "b.bmp", "--background", "grey"},
            "glcdterm-picture: --background takes white or black, not \"grey\"" + picture);
        row("unexpected argument", "glcdterm", {"COM1", "COM2"},
            "glcdterm: unexpected argument \"COM2\"" + start);
        row("unexpected argument", "glcdterm-sim", {"extra"},
            "glcdterm-sim: unexpected argument \"extra\"" + sim);
        row("unexpected argument", "glcdterm-send", {"P", "Q", "--command", "x"},
            "glcdterm-send: unexpected argument \"Q\"" + send);
        row("unexpected argument", "glcdterm-picture", {"a.png", "b.bmp", "c.bmp"},
            "glcdterm-picture: unexpected argument \"c.bmp\"" + picture);
    }
    void mistakes() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        const ProgramMessage message = told(program, arguments);
        // The text is compared whole, with usage line and final line break, so a change to a
        // program's usage line must be made in mistakes_data() too.
        QCOMPARE(message.text, line);
        QCOMPARE(message.exitCode, usageExitCode);
    }

    void helpShowsTheDefaults_data() {
        QTest::addColumn<QString>("program");
        for (const char* program :
             {"glcdterm", "glcdterm-sim", "glcdterm-send", "glcdterm-picture"})
            QTest::newRow(program) << QString::fromLatin1(program);
    }
    // Each option's default, as the table gives it, in that option's own entry.
    void helpShowsTheDefaults() {
        QFETCH(QString, program);
        const ProgramCommandLine line = commandLineOf(program);
        const ProgramMessage help = told(program, {QStringLiteral("--help")});
        // The help comes back as a failure too, since the program is not to run; the code 0 sets
        // it apart from the -1 of a line that parses.
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(help.text, line.helpText());
        for (const ProgramOption& option : line.options()) {
            const QString entry = entryOf(help.text, option.name);
            // Without this an option that has no entry and no default would pass the check below,
            // an empty entry showing no default.
            QVERIFY2(!entry.isEmpty(), qPrintable(option.name));
            QString shown;
            // The order matters: an option with choices marks the default among them, so for
            // byDefault "none" the text sought is "none (the default)". Without choices, "300"
            // gives "; 300 unless given.", and isDefault counts just when there is no value to
            // show.
            if (!option.choices.isEmpty())
                shown = option.byDefault + QStringLiteral(" (the default)");
            else if (!option.byDefault.isEmpty())
                shown = QStringLiteral("; %1 unless given.").arg(option.byDefault);
            else if (option.isDefault)
                shown = QStringLiteral(" (the default).");
            // Looks for either wording, so that an option without a default in the table is caught
            // when its entry claims one.
            const bool showsOne = entry.contains(QStringLiteral("the default"))
                                  || entry.contains(QStringLiteral("unless given"));
            QVERIFY2(shown.isEmpty() ? !showsOne : entry.contains(shown), qPrintable(entry));
        }
    }

    // The defaults the programs take are those their tables show.
    void theTableHoldsTheDefaultsTaken_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("byDefault");
        // The number comes from the constant in the code, so a constant changed without its table
        // fails here.
        QTest::newRow("glcdterm-send --wait")
            << "glcdterm-send"
            << "wait" << QString::number(SendCommand::defaultWait.count());
        QTest::newRow("glcdterm-send --timeout")
            << "glcdterm-send"
            << "timeout" << QString::number(defaultStepTimeout.count());
        QTest::newRow("glcdterm-sim --name") << "glcdterm-sim"
                                             << "name"
                                             << "glcdterm-sim";
        QTest::newRow("glcdterm-sim --reply-delay") << "glcdterm-sim"
                                                    << "reply-delay"
                                                    << "0";
        QTest::newRow("glcdterm-picture --threshold")
            << "glcdterm-picture"
            << "threshold" << QString::number(FitOptions{}.threshold);
        QTest::newRow("glcdterm-picture --dither") << "glcdterm-picture"
                                                   << "dither"
                                                   << "none";
        QTest::newRow("glcdterm-picture --background") << "glcdterm-picture"
                                                       << "background"
                                                       << "white";
    }
    void theTableHoldsTheDefaultsTaken() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, byDefault);
        const ProgramCommandLine line = commandLineOf(program);
        // The table holds names without their dashes, so "wait" is sought, not "--wait".
        const auto row = std::ranges::find(line.options(), option, &ProgramOption::name);
        QVERIFY(row != line.options().end());
        QCOMPARE(row->byDefault, byDefault);
    }
};

// Runs the tests under a QCoreApplication, so nothing here may create a window or need a display.
QTEST_GUILESS_MAIN(tst_ProgramCommandLines)
#include "tst_programcommandlines.moc"
