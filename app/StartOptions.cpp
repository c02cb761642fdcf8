/*
 * Turns the command line into the choices the program starts with, or into a message to print
 * instead. The options are declared first, since the help text and the parsing both draw on them;
 * then the line is parsed, the number of arguments checked and the switches copied. The port comes
 * last, because finding it needs a scan of the machine's ports, which a mistake found earlier
 * spares.
 */
#include "app/StartOptions.h"

#include "serial/DetectCom.h"
#include "serial/Link.h"
#include "serial/PortNaming.h"
#include "tools/EndingSignals.h"

#include <QCommandLineParser>

Result<StartChoice, ProgramMessage> parseStart(const QStringList& arguments, DetectCom& probe) {
    ProgramCommandLine line(
        QLatin1StringView("glcdterm"),
        QStringLiteral("A serial terminal for a device with a 128x64 graphic display: command "
                       "lines to the device at %1 baud 8N1 with RTS/CTS, its replies in a "
                       "console, and pictures drawn on its display. Exit status: 0 when the "
                       "window was closed, 1 when there is no display, 2 for a mistake in the "
                       "command line, %2.")
            .arg(deviceLink.line.baudRate)
            .arg(signalExitCodeWords()));
    QCommandLineParser& parser = line.parser;
    parser.addPositionalArgument(
        QStringLiteral("PORT"),
        QStringLiteral("The port to choose, as if picked in the Port menu: a device path, a "
                       "link to one such as /dev/serial/by-id/..., the name of a link in the "
                       "virtual port folder, or COMn as the Port menu numbers it at start."),
        QStringLiteral("[PORT]"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connect to PORT at start."));
    parser.addOption(connect);
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Log every line the device sends to FILE, appending, as Log to File does."),
        QStringLiteral("FILE"));
    const QCommandLineOption timestamps(
        QStringLiteral("timestamps"),
        QStringLiteral("Show each line's time in the console, and write it in the log."));
    const QCommandLineOption hex(QStringLiteral("hex"),
                                 QStringLiteral("Show the console's lines as hex bytes."));
    const QCommandLineOption reconnect(
        QStringLiteral("reconnect"),
        QStringLiteral("Connect again when a lost device returns, as Reconnect Automatically."));
    parser.addOptions({log, timestamps, hex, reconnect});

    // A message here means the start ends with it, so nothing is read from the parser before this
    // check has passed.
    if (auto message = line.parse(arguments))
        return Failed{std::move(*message)};
    const QStringList positional = parser.positionalArguments();
    // One PORT at most: for "COM1 COM2" the mistake names COM2, the first argument too many.
    if (positional.size() > 1)
        return Failed{line.mistake(QStringLiteral("unexpected argument %1").arg(positional[1]))};
    StartChoice choice;
    choice.connect = parser.isSet(connect);
    // Without --log the value is an empty string, the same as for an empty FILE.
    choice.log = parser.value(log);
    choice.timestamps = parser.isSet(timestamps);
    choice.hex = parser.isSet(hex);
    choice.reconnect = parser.isSet(reconnect);
    // Starting without a PORT is fine and leaves the port unset, without a scan. Just --connect
    // can't do without one, having nothing to connect to.
    if (positional.isEmpty()) {
        if (choice.connect)
            return Failed{line.mistake(QStringLiteral("--connect needs a PORT"))};
        return choice;
    }
    // The scan has to come before the lookup, which goes by what the probe found: a COMn has its
    // number from there.
    probe.scan();
    choice.port = portNamed(probe, positional.front());
    if (!choice.port)
        return Failed{line.mistake(namesNoPort(positional.front()))};
    return choice;
}
