#include "tools/send/SendCommand.h"

#include "image/FitCommandLine.h"
#include "terminal/Characters.h"
#include "tools/EndingSignals.h"

#include <QCommandLineParser>

#include <csignal>

Result<SendCommand, ProgramMessage> parseSendCommand(const QStringList& arguments,
                                                     bool inputIsTerminal) {
    ProgramCommandLine line(
        QLatin1StringView("glcdterm-send"),
        QStringLiteral(
            "Sends command lines and pictures to the device on PORT, as the terminal's "
            "window does, and prints the device's lines as they arrive, each ended by LF. "
            "PORT is a device path, a link to one such as /dev/serial/by-id/..., the name "
            "of a link in the virtual port folder, or COMn as the terminal's Port menu "
            "numbers it. Without --command or --picture, each line of standard input is a "
            "step: a command line, or #expect REGEX, #wait MS, or ## for a command line that "
            "begins with #, as the man page tells. Steps run in the order given. It ends once "
            "the line has been quiet for the --wait time after the last thing sent. Exit "
            "status: 0 when all was sent, 1 when the port cannot be opened, is lost or takes "
            "nothing for the --timeout time, 2 for a mistake in the command line or the steps "
            "or a picture that cannot be read, 3 when a wait for a device line timed out, %1, "
            "%2 when standard output's reader has gone.")
            .arg(signalExitCodeWords())
            .arg(signalExitCode(SIGPIPE)));
    QCommandLineParser& parser = line.parser;
    parser.addPositionalArgument(QStringLiteral("PORT"), QStringLiteral("The device's port."));
    const QCommandLineOption list(
        QStringLiteral("list"),
        QStringLiteral("List the ports, one a line: the number, the device path, what the "
                       "device says it is, and whether another program holds it."));
    const QCommandLineOption command(QStringLiteral("command"),
                                     QStringLiteral("Send LINE as a command line, with its CR. "
                                                    "Repeat it for more, sent in order."),
                                     QStringLiteral("LINE"));
    const QCommandLineOption picture(
        QStringLiteral("picture"),
        QStringLiteral("Draw FILE on the display, as SEND IMAGE does: a 128x64 24-bit BMP as "
                       "IMAGE takes it, any other picture fitted first as glcdterm-picture "
                       "fits it, with the options below."),
        QStringLiteral("FILE"));
    const QCommandLineOption wait(
        QStringLiteral("wait"),
        QStringLiteral("End once the line has been quiet for MS ms after the last thing "
                       "sent; 300 unless given."),
        QStringLiteral("MS"), QString::number(SendCommand::defaultWait.count()));
    const QCommandLineOption expect(
        QStringLiteral("expect"),
        QStringLiteral("After the --command or --picture before it, wait until a device line "
                       "matches REGEX; repeat it to wait for more lines."),
        QStringLiteral("REGEX"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("End with status 1 when the device has taken nothing of what waits for "
                       "it for MS ms, and with 3 when no line matched in a wait of MS ms; 5000 "
                       "unless given."),
        QStringLiteral("MS"), QString::number(SendCommand::defaultTimeout.count()));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Print only the device lines no wait took."));
    parser.addOptions({list, command, picture, expect, wait, timeout, quiet});
    const FitCommandLine fit;
    fit.addTo(parser);

    if (auto message = line.parse(arguments))
        return Failed{std::move(*message)};
    const auto mistake = [&](const QString& what) {
        return Result<SendCommand, ProgramMessage>(Failed{line.mistake(what)});
    };
    const QStringList positional = parser.positionalArguments();
    SendCommand result;
    if (parser.isSet(list)) {
        if (!positional.isEmpty() || parser.isSet(command) || parser.isSet(picture))
            return mistake(QStringLiteral("--list takes no PORT, --command or --picture"));
        result.list = true;
        return result;
    }
    if (positional.isEmpty())
        return mistake(QStringLiteral("needs PORT, or --list"));
    if (positional.size() > 1)
        return mistake(QStringLiteral("unexpected argument %1").arg(positional[1]));
    result.port = positional.front();

    const QStringList commands = parser.values(command);
    const QStringList pictures = parser.values(picture);
    const QStringList patterns = parser.values(expect);
    qsizetype commandsTaken = 0;
    qsizetype picturesTaken = 0;
    qsizetype patternsTaken = 0;
    bool anyPicture = false;
    for (const QString& name : parser.optionNames()) {
        SendStep step;
        step.place = QStringLiteral("step %1").arg(result.steps.size() + 1);
        if (name == command.names().front()) {
            const QString& text = commands[commandsTaken++];
            if (text.contains(u'\r') || text.contains(u'\n'))
                return mistake(QStringLiteral("--command takes one line, without a line break"));
            step.bytes = typedBytes(text);
        } else if (name == picture.names().front()) {
            step.kind = SendStep::Kind::Picture;
            step.file = pictures[picturesTaken++];
            if (step.file.isEmpty())
                return mistake(QStringLiteral("--picture needs a file name"));
            anyPicture = true;
        } else if (name == expect.names().front()) {
            step.kind = SendStep::Kind::Expect;
            step.pattern = QRegularExpression(patterns[patternsTaken++]);
            if (result.steps.isEmpty())
                return mistake(QStringLiteral("--expect follows a --command or --picture"));
            if (const auto what = patternMistake(step.pattern))
                return mistake(QStringLiteral("--expect ") + *what);
        } else {
            continue;
        }
        result.steps.append(step);
    }
    const auto options = fit.read(parser);
    if (!options.ok())
        return mistake(options.failure());
    result.fit = options.value();
    if (fit.anyIsSet(parser) && !anyPicture)
        return mistake(QStringLiteral("the fit options need --picture"));
    const auto milliseconds = [&](const QCommandLineOption& option, int least) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        return ok && value >= least ? std::optional(std::chrono::milliseconds(value))
                                    : std::nullopt;
    };
    const auto waitMs = milliseconds(wait, 0);
    if (!waitMs)
        return mistake(QStringLiteral("--wait needs a number of milliseconds from 0 on, not "
                                      "\"%1\"")
                           .arg(parser.value(wait)));
    result.wait = *waitMs;
    const auto timeoutMs = milliseconds(timeout, 1);
    if (!timeoutMs)
        return mistake(QStringLiteral("--timeout needs a number of milliseconds from 1 on, not "
                                      "\"%1\"")
                           .arg(parser.value(timeout)));
    result.timeout = *timeoutMs;
    result.quiet = parser.isSet(quiet);

    result.stepsFromInput = result.steps.isEmpty();
    if (result.stepsFromInput && inputIsTerminal)
        return mistake(QStringLiteral("nothing to send: give --command or --picture, or "
                                      "command lines on standard input"));
    return result;
}
