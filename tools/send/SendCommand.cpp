/*
 * Declares the sender's options and turns the arguments into a checked SendCommand, or into the
 * message to print instead. Options that make steps are walked in the order given, because that is
 * the order of sending; the others are looked up by name. The checks run from top to bottom and
 * the first mistake found is the one reported. A port or picture is only stored by name here, so a
 * bad command line is refused before either is opened.
 */
#include "tools/send/SendCommand.h"

#include "base/EndingSignals.h"
#include "image/FitCommandLine.h"
#include "terminal/Characters.h"

#include <csignal>

namespace {

// Shared by the declaration in sendCommandLine() and the lookups in parseSendCommand(), so that
// the two cannot drift apart.
const QString listName = QStringLiteral("list");
const QString commandName = QStringLiteral("command");
const QString pictureName = QStringLiteral("picture");
const QString expectName = QStringLiteral("expect");
const QString waitName = QStringLiteral("wait");
const QString timeoutName = QStringLiteral("timeout");
const QString quietName = QStringLiteral("quiet");

} // namespace

ProgramCommandLine sendCommandLine() {
    QList<ProgramOption> options{
        {.name = listName,
         .help = QStringLiteral("List the ports, one a line: the number, the device path, what "
                                "the device says it is, and whether another program holds it")},
        {.name = commandName,
         .argument = QStringLiteral("LINE"),
         .help = QStringLiteral(
             "Send LINE as a command line, with its CR. Repeat it for more, sent in order")},
        {.name = pictureName,
         .argument = QStringLiteral("FILE"),
         .help = QStringLiteral("Draw FILE on the display, as SEND IMAGE does: a 128x64 24-bit "
                                "BMP as IMAGE takes it, any other picture fitted first as "
                                "glcdterm-picture fits it, with the options below")},
        {.name = expectName,
         .argument = QStringLiteral("REGEX"),
         .help = QStringLiteral("After the --command or --picture before it, wait until a device "
                                "line matches REGEX; repeat it to wait for more lines")},
        {.name = waitName,
         .argument = QStringLiteral("MS"),
         .help =
             QStringLiteral("End once the line has been quiet for MS ms after the last thing sent"),
         .byDefault = QString::number(SendCommand::defaultWait.count())},
        {.name = timeoutName,
         .argument = QStringLiteral("MS"),
         .help = QStringLiteral("End with status 1 when the device has taken nothing of what "
                                "waits for it for MS ms, and with 3 when no line matched in a "
                                "wait of MS ms"),
         .byDefault = QString::number(SendCommand::defaultTimeout.count())},
        {.name = quietName, .help = QStringLiteral("Print only the device lines no wait took")},
    };
    // FitCommandLine::read() looks these same options up later, so they have to be declared here
    // for the fit to be settable.
    options.append(FitCommandLine::options());
    // arg() fills the lowest-numbered marker left, so the signal words go to %1 and the SIGPIPE
    // status to %2. Swapping the two calls would swap the texts.
    return {QLatin1StringView("glcdterm-send"),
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
                .arg(signalExitCode(SIGPIPE)),
            options,
            {{QStringLiteral("PORT"), QStringLiteral("The device's port.")}}};
}

Result<SendCommand, ProgramMessage> parseSendCommand(const QStringList& arguments,
                                                     bool inputIsTerminal) {
    const ProgramCommandLine line = sendCommandLine();
    const auto parsed = line.parse(arguments);
    if (!parsed.ok())
        return Failed{parsed.failure()};
    const GivenCommandLine& given = parsed.value();
    const auto mistake = [&](const QString& what) {
        return Result<SendCommand, ProgramMessage>(Failed{line.mistake(what)});
    };
    const QStringList& positional = given.arguments();
    SendCommand result;
    // Handled before PORT is asked for, since a listing needs none. It returns early, so the
    // steps, the fit options and the times keep their defaults.
    if (given.isSet(listName)) {
        if (!positional.isEmpty() || given.isSet(commandName) || given.isSet(pictureName))
            return mistake(QStringLiteral("--list takes no PORT, --command or --picture"));
        result.list = true;
        return result;
    }
    if (positional.isEmpty())
        return mistake(QStringLiteral("needs PORT, or --list"));
    result.port = positional.front();

    bool anyPicture = false;
    // given.options() is walked instead of asking for each name, because a repeated or mixed
    // --command, --picture and --expect must keep its place among the others.
    for (const auto& [name, value] : given.options()) {
        SendStep step;
        // Counts steps, not options: in "--wait 500 --command a --expect b" the command is step 1
        // and the expect is step 2.
        step.place = QStringLiteral("step %1").arg(result.steps.size() + 1);
        if (name == commandName) {
            // A break inside the value would put a line end in the middle of one step's bytes, so
            // that one step could reach the device as two commands.
            if (value.contains(u'\r') || value.contains(u'\n'))
                return Failed{
                    line.badValue(name, QStringLiteral("one line, without a line break"), value)};
            step.bytes = typedBytes(value);
        } else if (name == pictureName) {
            step.kind = SendStep::Kind::Picture;
            step.file = value;
            if (step.file.isEmpty())
                return Failed{line.badValue(name, QStringLiteral("a file name"), value)};
            anyPicture = true;
        } else if (name == expectName) {
            step.kind = SendStep::Kind::Expect;
            step.pattern = QRegularExpression(value);
            // Only the very first step needs this check. As it can never be an --expect, each
            // later --expect has a --command or --picture somewhere before it, even when it
            // directly follows another --expect.
            if (result.steps.isEmpty())
                return mistake(QStringLiteral("--expect follows a --command or --picture"));
            // The pattern is compiled here, so a faulty one is told as a mistake before anything
            // is sent.
            if (!step.pattern.isValid())
                return Failed{line.badValue(name, QStringLiteral("a pattern"), value,
                                            patternError(step.pattern))};
        } else {
            // Not a step, so it takes no step number; --wait, --timeout, --quiet and the fit
            // options are read below.
            continue;
        }
        result.steps.append(step);
    }
    const auto options = FitCommandLine::read(line, given);
    if (!options.ok())
        return Failed{options.failure()};
    result.fit = options.value();
    // Fit options act on pictures alone. Without a --picture step they would have no effect, so
    // they are refused and not silently dropped.
    if (FitCommandLine::anyIsSet(given) && !anyPicture)
        return mistake(QStringLiteral("the fit options need --picture"));
    const auto milliseconds = QStringLiteral("milliseconds");
    // 0 is allowed here and means no extra quiet time after the last step, while the timeout below
    // starts at 1, as a limit of 0 would leave the device no time at all.
    const auto waitMs = line.number(given, waitName, {.least = 0, .unit = milliseconds});
    if (!waitMs.ok())
        return Failed{waitMs.failure()};
    result.wait = std::chrono::milliseconds(waitMs.value());
    const auto timeoutMs = line.number(given, timeoutName, {.least = 1, .unit = milliseconds});
    if (!timeoutMs.ok())
        return Failed{timeoutMs.failure()};
    result.timeout = std::chrono::milliseconds(timeoutMs.value());
    result.quiet = given.isSet(quietName);

    // Decided by the steps alone: options such as --quiet or --wait do not stop standard input
    // from being read. On a terminal the program would seem to hang while it waited for typing, so
    // that case is a mistake.
    result.stepsFromInput = result.steps.isEmpty();
    if (result.stepsFromInput && inputIsTerminal)
        return mistake(QStringLiteral("nothing to send: give --command or --picture, or "
                                      "command lines on standard input"));
    return result;
}
