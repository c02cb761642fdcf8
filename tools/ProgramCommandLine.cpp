/*
 * Wraps Qt's parser so that help, version and mistakes come back as a message with an exit code
 * instead of being printed on the spot. The constructor registers the two shared options, parse()
 * looks for them once Qt has accepted the line, and printProgramMessage() picks the stream from
 * the exit code. mistake() takes its usage line from helpText(), so both show the same program
 * name.
 */
#include "tools/ProgramCommandLine.h"

#include "tools/ProgramVersion.h"

#include <QCoreApplication>
#include <QTextStream>

ProgramCommandLine::ProgramCommandLine(QLatin1StringView program, const QString& description)
    : m_program(program)
    , m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."))
    , m_version(QStringLiteral("version"), QStringLiteral("Show the version.")) {
    parser.setApplicationDescription(description);
    parser.addOptions({m_help, m_version});
}

std::optional<ProgramMessage> ProgramCommandLine::parse(const QStringList& arguments) {
    // QCommandLineParser::parse() returns false on an error, where process() would end the
    // program. Errors come first, so an unknown option beside --help gives the mistake.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (parser.isSet(m_help))
        return ProgramMessage{helpText(), 0};
    if (parser.isSet(m_version))
        return ProgramMessage{versionLine(m_program) + u'\n', 0};
    return std::nullopt;
}

ProgramMessage ProgramCommandLine::mistake(const QString& what) const {
    const QString help = helpText();
    const QString sentence = what.endsWith(u'.') ? what : what + u'.';
    // One arg() call with three values substitutes in a single pass, so a %1 inside the user's
    // text stays as typed.
    return {QStringLiteral("%1: %2 %3\n").arg(m_program, sentence, help.first(help.indexOf(u'\n'))),
            usageExitCode};
}

// Qt names the program on the usage line by its argv[0], a path as often as
// not, or by a placeholder when there is no application object yet.
QString ProgramCommandLine::helpText() const {
    const QString named = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::arguments().constFirst()
                              : QStringLiteral("<executable_name>");
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // With ./bin/tool as the name, its 10 characters from index 7 are replaced; a text that starts
    // otherwise stays as Qt wrote it.
    if (text.startsWith(usage + named))
        text.replace(usage.size(), named.size(), m_program);
    return text;
}

QString versionLine(QLatin1StringView program) {
    return QStringLiteral("%1 %2").arg(program, QLatin1StringView(programVersion));
}

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int printProgramMessage(const ProgramMessage& message, QTextStream& out, QTextStream& err) {
    (message.exitCode == 0 ? out : err) << message.text << Qt::flush;
    return message.exitCode;
}
