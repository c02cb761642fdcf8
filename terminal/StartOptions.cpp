/*
 * Describes the program's options and turns its arguments into a StartChoice. startCommandLine()
 * builds the table that parseStart() parses with and also uses to word its mistakes. Options are
 * copied over first; the ports are scanned only when a PORT was given, so a start without one does
 * not touch the probe. Nothing is connected, logged or shown here: the result only says what was
 * chosen.
 */
#include "terminal/StartOptions.h"

#include "base/EndingSignals.h"
#include "serial/DetectCom.h"
#include "serial/Link.h"
#include "serial/PortNaming.h"

namespace {

// Each name is used both in the option table and when reading the parsed line, so the two cannot
// drift apart.
const QString connectName = QStringLiteral("connect");
const QString logName = QStringLiteral("log");
const QString timestampsName = QStringLiteral("timestamps");
const QString hexName = QStringLiteral("hex");
const QString reconnectName = QStringLiteral("reconnect");

} // namespace

ProgramCommandLine startCommandLine() {
    // The rate and the exit codes for signals are filled in from their own definitions, so the
    // help text follows when those change.
    return {QLatin1StringView("glcdterm"),
            QStringLiteral("A serial terminal for a device with a 128x64 graphic display: command "
                           "lines to the device at %1 baud 8N1 with RTS/CTS, its replies in a "
                           "console, and pictures drawn on its display. Exit status: 0 when the "
                           "window was closed, 1 when there is no display, 2 for a mistake in the "
                           "command line, %2.")
                .arg(deviceLink.line.baudRate)
                .arg(signalExitCodeWords()),
            {
                {.name = connectName, .help = QStringLiteral("Connect to PORT at start")},
                {.name = logName,
                 .argument = QStringLiteral("FILE"),
                 .help = QStringLiteral(
                     "Log every line the device sends to FILE, appending, as Log to File does")},
                {.name = timestampsName,
                 .help = QStringLiteral(
                     "Show each line's time in the console, and write it in the log")},
                {.name = hexName, .help = QStringLiteral("Show the console's lines as hex bytes")},
                {.name = reconnectName,
                 .help = QStringLiteral(
                     "Connect again when a lost device returns, as Reconnect Automatically")},
            },
            {{QStringLiteral("PORT"),
              QStringLiteral("The port to choose, as if picked in the Port menu: a device path, a "
                             "link to one such as /dev/serial/by-id/..., the name of a link in "
                             "the virtual port folder, or COMn as the Port menu numbers it at "
                             "start."),
              true}}};
}

Result<StartChoice, ProgramMessage> parseStart(const QStringList& arguments, DetectCom& probe) {
    const ProgramCommandLine line = startCommandLine();
    const auto parsed = line.parse(arguments);
    if (!parsed.ok())
        return Failed{parsed.failure()};
    const GivenCommandLine& given = parsed.value();
    StartChoice choice;
    choice.connect = given.isSet(connectName);
    choice.log = given.value(logName);
    choice.timestamps = given.isSet(timestampsName);
    choice.hex = given.isSet(hexName);
    choice.reconnect = given.isSet(reconnectName);
    const QStringList& positional = given.arguments();
    if (positional.isEmpty()) {
        // Without a PORT, connecting has no target, so the pair is refused here; otherwise the
        // choice goes back with `port` unset.
        if (choice.connect)
            return Failed{line.mistake(QStringLiteral("--connect needs a PORT"))};
        return choice;
    }
    // The scan comes before the lookup because portNamed() searches what the probe holds.
    probe.scan();
    choice.port = portNamed(probe, positional.front());
    // An unknown name fails the whole command line. Returning the choice with `port` unset would
    // look the same as no PORT given.
    if (!choice.port)
        return Failed{line.mistake(namesNoPort(positional.front()))};
    return choice;
}
