/*
 * Turns a program's table of options into a Qt parser, and a command line into either the options
 * given or a message with its exit code. In parse, fill builds the parser, then errors, help,
 * version, surplus arguments and bad choices are looked at in that order. Each refusal passes
 * through mistake, which adds the program's name and the usage line of helpText. A caller uses
 * number afterwards, on a line that parse accepted.
 */
#include "base/ProgramCommandLine.h"

#include "base/ProgramVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

#include <algorithm>

namespace {

const QString helpName = QStringLiteral("help");
const QString versionName = QStringLiteral("version");

// "a, b or c", each with its note, and the default marked when asked for.
QString choiceWords(const ProgramOption& option, bool withNotes) {
    QStringList words;
    for (const OptionChoice& choice : option.choices) {
        QString word = choice.name;
        if (withNotes && choice.name == option.byDefault)
            word += QStringLiteral(" (the default)");
        if (withNotes && !choice.note.isEmpty())
            word += QStringLiteral(" (%1)").arg(choice.note);
        words.append(word);
    }
    if (words.size() < 2)
        return words.join(QString());
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The row's help as the help text shows it, its default written from the table.
QString helpOf(const ProgramOption& option) {
    // The first case that fits wins: a row with choices marks its default among them and does not
    // reach the "unless given" form.
    if (!option.choices.isEmpty())
        return choiceWords(option, true)
               + (option.help.isEmpty() ? QStringLiteral(".")
                                        : QStringLiteral(": %1.").arg(option.help));
    if (!option.byDefault.isEmpty())
        return QStringLiteral("%1; %2 unless given.").arg(option.help, option.byDefault);
    if (option.isDefault)
        return option.help + QStringLiteral(" (the default).");
    return option.help + u'.';
}

// A value as a mistake's one line shows it.
QString shown(QString value) {
    // A raw line break would split a message that has to stay on one line.
    return value.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

// The parser of Qt, which the help's layout and the reading of a line come
// from, made from the table.
void fill(QCommandLineParser& parser, const QString& description,
          const QList<ProgramOption>& options, const QList<ProgramArgument>& arguments) {
    parser.setApplicationDescription(description);
    parser.addOption({{QStringLiteral("h"), helpName}, QStringLiteral("Show this help.")});
    parser.addOption({versionName, QStringLiteral("Show the version.")});
    // An empty argument name makes the option a switch to Qt, which then refuses a value for it.
    for (const ProgramOption& option : options)
        parser.addOption({option.name, helpOf(option), option.argument});
    for (const ProgramArgument& argument : arguments)
        parser.addPositionalArgument(argument.name, argument.help,
                                     argument.optional ? QStringLiteral("[%1]").arg(argument.name)
                                                       : argument.name);
}

} // namespace

GivenCommandLine::GivenCommandLine(QList<ProgramOption> table,
                                   QList<std::pair<QString, QString>> options,
                                   QStringList arguments)
    : m_table(std::move(table))
    , m_options(std::move(options))
    , m_arguments(std::move(arguments)) {}

bool GivenCommandLine::isSet(const QString& name) const {
    return std::ranges::any_of(m_options, [&](const auto& given) { return given.first == name; });
}

// With --x 1 --x 2 the result is 2. A given switch yields an empty string, as an unknown name
// does, so ask for a switch with isSet.
QString GivenCommandLine::value(const QString& name) const {
    const QStringList given = values(name);
    if (!given.isEmpty())
        return given.last();
    const auto row = std::ranges::find(m_table, name, &ProgramOption::name);
    return row == m_table.end() ? QString() : row->byDefault;
}

QStringList GivenCommandLine::values(const QString& name) const {
    QStringList given;
    for (const auto& [option, value] : m_options) {
        if (option == name)
            given.append(value);
    }
    return given;
}

ProgramCommandLine::ProgramCommandLine(QLatin1StringView program, QString description,
                                       QList<ProgramOption> options,
                                       QList<ProgramArgument> arguments)
    : m_program(program)
    , m_description(std::move(description))
    , m_options(std::move(options))
    , m_arguments(std::move(arguments)) {}

// The pointer goes into m_options, so it is good only while this object lives; null when the table
// has no such row.
const ProgramOption* ProgramCommandLine::option(const QString& name) const {
    const auto row = std::ranges::find(m_options, name, &ProgramOption::name);
    return row == m_options.end() ? nullptr : &*row;
}

Result<GivenCommandLine, ProgramMessage>
ProgramCommandLine::parse(const QStringList& arguments) const {
    QCommandLineParser parser;
    fill(parser, m_description, m_options, m_arguments);
    // Errors come before help: --help beside an unknown option is still refused.
    if (!parser.parse(arguments))
        return Failed{refusal(arguments, parser.unknownOptionNames())};
    if (parser.isSet(helpName))
        return Failed{ProgramMessage{helpText(), 0}};
    if (parser.isSet(versionName))
        return Failed{ProgramMessage{versionLine(m_program) + u'\n', 0}};
    const QStringList positional = parser.positionalArguments();
    // The first argument too many is named: with one in the table and three given, that is index
    // 1.
    if (positional.size() > m_arguments.size())
        return Failed{mistake(
            QStringLiteral("unexpected argument \"%1\"").arg(positional[m_arguments.size()]))};
    // Qt keeps each option's values apart; the order among options is the names'.
    QList<std::pair<QString, QString>> given;
    // Counts the values already handed out per option. For --a 1 --b 2 --a 3 the names come as a,
    // b, a, and the second a takes its value at index 1, which is 3, so the order of the line is
    // kept.
    QHash<QString, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const ProgramOption* row = option(name);
        if (row == nullptr)
            continue;
        const QString value =
            row->argument.isEmpty() ? QString() : parser.values(name).at(taken[name]++);
        // The match is exact, case included, and the first bad value ends the parse.
        if (!row->choices.isEmpty()
            && std::ranges::find(row->choices, value, &OptionChoice::name) == row->choices.end())
            return Failed{badValue(name, choiceWords(*row, false), value)};
        given.append({name, value});
    }
    return GivenCommandLine(m_options, std::move(given), positional);
}

// What Qt could not parse, told in the words every program shares.
ProgramMessage ProgramCommandLine::refusal(const QStringList& arguments,
                                           const QStringList& unknown) const {
    // Options stand between the program's name and a "--". With prog --x -- y, end is 2 and mid(1,
    // 1) leaves --x; without "--", -1 takes the rest.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList given = arguments.mid(1, end < 0 ? -1 : end - 1);
    if (!unknown.isEmpty()) {
        const QString& name = unknown.front();
        // Qt gives the unknown name without dashes, so the line is searched for the long form to
        // show them as typed.
        const bool long_ = std::ranges::any_of(given, [&](const QString& argument) {
            return argument == QStringLiteral("--") + name
                   || argument.startsWith(QStringLiteral("--%1=").arg(name));
        });
        return mistake(QStringLiteral("unknown option %1%2").arg(long_ ? u"--" : u"-", name));
    }
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (!given[i].startsWith(u"--"))
            continue;
        // For --speed=9600 equals is 7, so sliced(2, 5) gives speed.
        const qsizetype equals = given[i].indexOf(u'=');
        const ProgramOption* row =
            option(given[i].sliced(2, (equals < 0 ? given[i].size() : equals) - 2));
        if (row == nullptr)
            continue;
        // Elsewhere the option would take the next argument as its value, so it lacks one only at
        // the end.
        if (!row->argument.isEmpty() && equals < 0 && i + 1 == given.size())
            return mistake(QStringLiteral("--%1 needs %2").arg(row->name, row->argument));
        if (row->argument.isEmpty() && equals >= 0)
            return badValue(row->name, QStringLiteral("no value"), given[i].sliced(equals + 1));
    }
    // What the loop did not recognise is told in Qt's own words, which takes a second parse to get
    // the error text.
    QCommandLineParser parser;
    fill(parser, m_description, m_options, m_arguments);
    (void)parser.parse(arguments);
    return mistake(parser.errorText());
}

// The help's first line is its usage line, so the text up to the first line break is what gets
// added. Qt's sentences may bring their own full stop, hence the check.
ProgramMessage ProgramCommandLine::mistake(const QString& what) const {
    const QString help = helpText();
    const QString sentence = what.endsWith(u'.') ? what : what + u'.';
    return {QStringLiteral("%1: %2 %3\n").arg(m_program, sentence, help.first(help.indexOf(u'\n'))),
            usageExitCode};
}

ProgramMessage ProgramCommandLine::badValue(const QString& option, const QString& taken,
                                            const QString& given, const QString& why) const {
    const QString told =
        QStringLiteral("--%1 takes %2, not \"%3\"").arg(option, taken, shown(given));
    return mistake(why.isEmpty() ? told : QStringLiteral("%1: %2").arg(told, why));
}

Result<int, ProgramMessage> ProgramCommandLine::number(const GivenCommandLine& line,
                                                       const QString& option,
                                                       const NumberRange& range) const {
    bool ok = false;
    const QString given = line.value(option);
    const int value = given.toInt(&ok);
    // An empty text, a non-number or one beyond int leaves ok false and is refused like a value
    // out of range. The table's default passes the same check when the option is not given.
    if (ok && value >= range.least && (!range.most || value <= *range.most))
        return value;
    // A range of 1 to 60 with the unit seconds reads "a number of seconds from 1 to 60"; without
    // an upper bound it ends "from 1 on".
    const QString of = range.unit.isEmpty() ? QString() : QStringLiteral(" of %1").arg(range.unit);
    const QString to = range.most ? QStringLiteral("to %1").arg(*range.most) : QStringLiteral("on");
    return Failed{badValue(
        option, QStringLiteral("a number%1 from %2 %3").arg(of).arg(range.least).arg(to), given)};
}

// Qt names the program on the usage line by its argv[0], a path as often as
// not, or by a placeholder when there is no application object yet.
QString ProgramCommandLine::helpText() const {
    QCommandLineParser parser;
    fill(parser, m_description, m_options, m_arguments);
    const QString named = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::arguments().constFirst()
                              : QStringLiteral("<executable_name>");
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // If Qt begins the text in another way, it stays unchanged.
    if (text.startsWith(usage + named))
        text.replace(usage.size(), named.size(), m_program);
    return text;
}

QString versionLine(QLatin1StringView program) {
    return QStringLiteral("%1 %2").arg(program, QLatin1StringView(programVersion));
}

// The program's name stays at index 0, where parse expects it.
QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The exit code alone picks the stream.
int printProgramMessage(const ProgramMessage& message, QTextStream& out, QTextStream& err) {
    (message.exitCode == 0 ? out : err) << message.text << Qt::flush;
    return message.exitCode;
}
