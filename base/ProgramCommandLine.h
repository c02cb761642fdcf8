#pragma once

#include "base/Result.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QTextStream;

// What a program prints instead of running, and its exit code: --help and
// --version go to standard output with 0, a mistake to standard error.
struct ProgramMessage {
    QString text;
    int exitCode = 0;
};

// The exit code of a command line the program cannot take.
inline constexpr int usageExitCode = 2;

// A value an option takes, and what it means when the name alone does not say.
struct OptionChoice {
    QString name;
    QString note = {};
};

// One row of a program's table of options. The help shows the row's text
// with its default: "TEXT; DEFAULT unless given.", or for a list of choices
// "CHOICES: TEXT." with "(the default)" beside the one taken without it.
struct ProgramOption {
    QString name;          // without its dashes
    QString argument = {}; // the value's name, as FILE; empty for a switch
    QString help = {};     // one or more sentences, the last without its full stop
    QString byDefault = {};
    // The only values taken; any other is a mistake.
    QList<OptionChoice> choices = {};
    // A switch that names what happens when none of its kind is given.
    bool isDefault = false;
};

// An argument that is not an option, in the order the program takes them.
struct ProgramArgument {
    QString name;
    QString help;
    bool optional = false;
};

// A command line as given: the options in their order, each with its value,
// and the arguments.
class GivenCommandLine final {
public:
    GivenCommandLine(QList<ProgramOption> table, QList<std::pair<QString, QString>> options,
                     QStringList arguments);

    [[nodiscard]] bool isSet(const QString& name) const;
    // The last value given, else the table's default.
    [[nodiscard]] QString value(const QString& name) const;
    [[nodiscard]] QStringList values(const QString& name) const;
    // Every option given, by name, with its value (empty for a switch), in order.
    [[nodiscard]] const QList<std::pair<QString, QString>>& options() const { return m_options; }
    [[nodiscard]] const QStringList& arguments() const { return m_arguments; }

private:
    QList<ProgramOption> m_table;
    QList<std::pair<QString, QString>> m_options;
    QStringList m_arguments;
};

// A whole number that an option takes: from `least` on, up to `most` when given,
// of `unit` ("milliseconds") when it has one.
struct NumberRange {
    int least = 0;
    std::optional<int> most = std::nullopt;
    QString unit = {};
};

// What the command lines of all the programs share: the table of options
// with --help and --version, its one parser, the help made from it, and the
// one wording of each mistake.
class ProgramCommandLine final {
public:
    ProgramCommandLine(QLatin1StringView program, QString description, QList<ProgramOption> options,
                       QList<ProgramArgument> arguments = {});

    // `arguments` starts with the program's name, as argv does. The line, or
    // what to print: for --help, --version, an unknown option, an option
    // without its value or with a value it does not take, and an argument
    // more than the program takes.
    [[nodiscard]] Result<GivenCommandLine, ProgramMessage>
    parse(const QStringList& arguments) const;

    // One line, as a shell's programs give it: "PROG: WHAT. Usage: ..." with
    // exit code 2. The kinds every program shares are worded by the ones below.
    [[nodiscard]] ProgramMessage mistake(const QString& what) const;
    // `--NAME takes TAKEN, not "GIVEN"`, and why, when there is more to say.
    [[nodiscard]] ProgramMessage badValue(const QString& option, const QString& taken,
                                          const QString& given, const QString& why = {}) const;
    // The option's value as a number in `range`, or the mistake.
    [[nodiscard]] Result<int, ProgramMessage>
    number(const GivenCommandLine& line, const QString& option, const NumberRange& range) const;

    [[nodiscard]] QString helpText() const;
    [[nodiscard]] QLatin1StringView program() const { return m_program; }
    [[nodiscard]] const QList<ProgramOption>& options() const { return m_options; }

private:
    [[nodiscard]] const ProgramOption* option(const QString& name) const;
    [[nodiscard]] ProgramMessage refusal(const QStringList& arguments,
                                         const QStringList& unknown) const;

    QLatin1StringView m_program;
    QString m_description;
    QList<ProgramOption> m_options;
    QList<ProgramArgument> m_arguments;
};

// "glcdterm 1.2.0": the same version in every program.
[[nodiscard]] QString versionLine(QLatin1StringView program);

// argv as the arguments a parser takes, for a program that reads them before
// there is an application object.
[[nodiscard]] QStringList argumentList(int argc, char* argv[]);

// Prints the message where it belongs; gives its exit code.
int printProgramMessage(const ProgramMessage& message, QTextStream& out, QTextStream& err);
