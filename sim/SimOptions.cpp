/*
 * Describes the simulator's command line and turns its arguments into a SimOptions. The
 * description and the parser look options up by the same name constants, so the help and the
 * parsing cannot drift apart. Values are checked in a fixed order and the first mistake is
 * returned, so options come back only when every check has passed. Files named in the options are
 * not opened here.
 */
#include "sim/SimOptions.h"

#include "base/EndingSignals.h"
#include "sim/LineRatePacer.h"
#include "sim/PortLink.h"

namespace {

// Names stand without their dashes. The message at the end of the parser that says --flood-seconds
// needs --flood spells two of them out, so renaming either means changing that text too.
const QString nameName = QStringLiteral("name");
const QString headlessName = QStringLiteral("headless");
const QString pngName = QStringLiteral("png");
const QString showName = QStringLiteral("show");
const QString lineRateName = QStringLiteral("line-rate");
const QString replyDelayName = QStringLiteral("reply-delay");
const QString floodName = QStringLiteral("flood");
const QString floodSecondsName = QStringLiteral("flood-seconds");

} // namespace

ProgramCommandLine simCommandLine() {
    // The defaults shown in the help are read from a fresh SimOptions, so changing one in the
    // struct changes the help with it.
    const SimOptions defaults;
    return {
        SimOptions::defaultName,
        QStringLiteral("Plays a device with a 128x64 display on a pseudo-terminal, announced as "
                       "a port in the virtual port folder. Exit status: 1 when it cannot start, "
                       "2 for a mistake in the command line, %1.")
            .arg(signalExitCodeWords()),
        {
            {.name = nameName,
             .argument = QStringLiteral("NAME"),
             .help = QStringLiteral("The port's name in the virtual port folder"),
             .byDefault = defaults.name},
            {.name = headlessName, .help = QStringLiteral("Show no window")},
            {.name = pngName,
             .argument = QStringLiteral("FILE"),
             .help = QStringLiteral("Keep FILE a PNG of the display: written at start, at most "
                                    "50 ms after each change, and at exit")},
            {.name = showName,
             .argument = QStringLiteral("FILE"),
             .help = QStringLiteral("Start with FILE on the display: a 128x64 24-bit BMP as "
                                    "IMAGE takes it, every pixel whose red is below 255 set")},
            {.name = lineRateName,
             .help = QStringLiteral("Read no faster than the terminal's line: %1 bytes/s")
                         .arg(LineRatePacer::bytesPerSecond)},
            {.name = replyDelayName,
             .argument = QStringLiteral("MS"),
             .help = QStringLiteral("Answer each command MS ms late"),
             .byDefault = QString::number(defaults.replyDelay.count())},
            {.name = floodName,
             .help = QStringLiteral(
                 "Send random printable lines ending CR LF as fast as the port takes them")},
            {.name = floodSecondsName,
             .argument = QStringLiteral("N"),
             .help = QStringLiteral("Stop flooding after N seconds")},
        }};
}

Result<SimOptions, ProgramMessage> parseSimOptions(const QStringList& arguments) {
    const ProgramCommandLine line = simCommandLine();
    const auto parsed = line.parse(arguments);
    if (!parsed.ok())
        return Failed{parsed.failure()};
    const GivenCommandLine& given = parsed.value();
    const auto fileName = QStringLiteral("a file name");

    SimOptions options;
    options.name = given.value(nameName);
    // Checked even when the option was not given, so a default name has to pass as well.
    if (!PortLink::isValidName(options.name))
        return Failed{line.badValue(nameName, QStringLiteral("one file name"), options.name)};
    options.headless = given.isSet(headlessName);
    options.pngPath = given.value(pngName);
    // An empty path means "no PNG" in SimOptions. Without this check an explicit empty value would
    // pass for an option never given; isSet tells the two apart. The same holds for the picture to
    // show.
    if (given.isSet(pngName) && options.pngPath.isEmpty())
        return Failed{line.badValue(pngName, fileName, options.pngPath)};
    options.showPath = given.value(showName);
    if (given.isSet(showName) && options.showPath.isEmpty())
        return Failed{line.badValue(showName, fileName, options.showPath)};
    options.lineRate = given.isSet(lineRateName);
    // Read without asking isSet, as the option is declared with a default, 0, which the lower
    // bound admits.
    const auto delay =
        line.number(given, replyDelayName, {.least = 0, .unit = QStringLiteral("milliseconds")});
    if (!delay.ok())
        return Failed{delay.failure()};
    options.replyDelay = std::chrono::milliseconds(delay.value());
    options.flood = given.isSet(floodName);
    // Left unset, floodDuration stays empty, which means flooding without end. Zero is refused by
    // the lower bound of 1.
    if (given.isSet(floodSecondsName)) {
        const auto seconds =
            line.number(given, floodSecondsName, {.least = 1, .unit = QStringLiteral("seconds")});
        if (!seconds.ok())
            return Failed{seconds.failure()};
        // Tested after the number, so a bad number without --flood is reported as a bad number.
        if (!options.flood)
            return Failed{line.mistake(QStringLiteral("--flood-seconds needs --flood"))};
        options.floodDuration = std::chrono::seconds(seconds.value());
    }
    return options;
}
