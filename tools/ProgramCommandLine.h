#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// What a program prints instead of running, and its exit code: --help and
// --version go to standard output with 0, a mistake to standard error.
struct ProgramMessage {
    QString text;
    int exitCode = 0;
};

// The exit code of a command line the program cannot take.
inline constexpr int usageExitCode = 2;

// What the command lines of all the programs share: --help and --version, the
// program's own name on the help's usage line, and how a mistake is told.
class ProgramCommandLine final {
public:
    ProgramCommandLine(QLatin1StringView program, const QString& description);

    // The program adds its own options and arguments here.
    QCommandLineParser parser;

    // `arguments` starts with the program's name, as argv does. The message
    // when --help or --version is asked for or Qt cannot parse the line.
    [[nodiscard]] std::optional<ProgramMessage> parse(const QStringList& arguments);
    // One line, as a shell's programs give it: what is wrong, then the usage.
    [[nodiscard]] ProgramMessage mistake(const QString& what) const;
    [[nodiscard]] QString helpText() const;
    [[nodiscard]] QLatin1StringView program() const { return m_program; }

private:
    QLatin1StringView m_program;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

// "glcdterm 1.2.0": the same version in every program.
[[nodiscard]] QString versionLine(QLatin1StringView program);

// argv as the arguments a parser takes, for a program that reads them before
// there is an application object.
[[nodiscard]] QStringList argumentList(int argc, char* argv[]);

// Prints the message where it belongs; gives its exit code.
int printProgramMessage(const ProgramMessage& message, QTextStream& out, QTextStream& err);
