#include "sim/SimOptions.h"

#include "sim/LineRatePacer.h"
#include "sim/PortLink.h"
#include "tools/EndingSignals.h"

#include <QCommandLineParser>

namespace {

// A whole number from `least` on, or nothing.
std::optional<int> count(const QString& text, int least) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= least ? std::optional(value) : std::nullopt;
}

} // namespace

Result<SimOptions, ProgramMessage> parseSimOptions(const QStringList& arguments) {
    ProgramCommandLine line(
        SimOptions::defaultName,
        QStringLiteral("Plays a device with a 128x64 display on a pseudo-terminal, announced as "
                       "a port in the virtual port folder. Exit status: 1 when it cannot start, "
                       "2 for a mistake in the command line, %1.")
            .arg(signalExitCodeWords()));
    QCommandLineParser& parser = line.parser;
    const auto mistake = [&](const QString& what) {
        return Result<SimOptions, ProgramMessage>(Failed{line.mistake(what)});
    };
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("The port's name in the virtual port folder."),
                                  QStringLiteral("NAME"), SimOptions::defaultName);
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Show no window."));
    const QCommandLineOption png(
        QStringLiteral("png"),
        QStringLiteral("Keep FILE a PNG of the display: written at start, at most 50 ms after "
                       "each change, and at exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption show(
        QStringLiteral("show"),
        QStringLiteral("Start with FILE on the display: a 128x64 24-bit BMP as IMAGE takes it, "
                       "every pixel whose red is below 255 set."),
        QStringLiteral("FILE"));
    const QCommandLineOption lineRate(
        QStringLiteral("line-rate"),
        QStringLiteral("Read no faster than the terminal's line: %1 bytes/s.")
            .arg(LineRatePacer::bytesPerSecond));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Answer each command MS ms late."),
                                        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption flood(
        QStringLiteral("flood"),
        QStringLiteral("Send random printable lines ending CR LF as fast as the port takes them."));
    const QCommandLineOption floodSeconds(QStringLiteral("flood-seconds"),
                                          QStringLiteral("Stop flooding after N seconds."),
                                          QStringLiteral("N"));
    parser.addOptions({name, headless, png, show, lineRate, replyDelay, flood, floodSeconds});

    if (auto message = line.parse(arguments))
        return Failed{std::move(*message)};
    if (!parser.positionalArguments().isEmpty())
        return mistake(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().front()));

    SimOptions options;
    options.name = parser.value(name);
    if (!PortLink::isValidName(options.name))
        return mistake(
            QStringLiteral("--name must be one file name, not \"%1\"").arg(options.name));
    options.headless = parser.isSet(headless);
    options.pngPath = parser.value(png);
    if (parser.isSet(png) && options.pngPath.isEmpty())
        return mistake(QStringLiteral("--png needs a file name"));
    options.showPath = parser.value(show);
    if (parser.isSet(show) && options.showPath.isEmpty())
        return mistake(QStringLiteral("--show needs a file name"));
    options.lineRate = parser.isSet(lineRate);
    const auto delay = count(parser.value(replyDelay), 0);
    if (!delay)
        return mistake(QStringLiteral("--reply-delay needs a number of milliseconds from 0 on"));
    options.replyDelay = std::chrono::milliseconds(*delay);
    options.flood = parser.isSet(flood);
    if (parser.isSet(floodSeconds)) {
        const auto seconds = count(parser.value(floodSeconds), 1);
        if (!seconds)
            return mistake(QStringLiteral("--flood-seconds needs a number of seconds from 1 on"));
        if (!options.flood)
            return mistake(QStringLiteral("--flood-seconds needs --flood"));
        options.floodDuration = std::chrono::seconds(*seconds);
    }
    return options;
}
