/*
 * Runs the picture converter from its arguments to its exit code. Parsing comes first and touches
 * no file: it yields either a complete set of choices or a text with an exit code. Only a complete
 * set goes on to be read, fitted and written. Printing is left to the last function, which picks
 * the stream, so the parsing can be called without a console.
 */
#include "image/PictureCommand.h"

#include "image/FileAccess.h"
#include "image/PictureFit.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Starts both kinds of complaint: mistake() puts it into its text, while a file failure gets it
// only when printed.
const QString programName = QStringLiteral("glcdterm-picture");

// Names are compared exactly, so "Bayer" is refused. They are spelled out again in the help of
// --dither and in its error message, so a new entry has to be added there too, and the array's
// size raised.
const std::array<std::pair<QLatin1StringView, Dithering>, 5> ditherings{{
    {QLatin1StringView("none"), Dithering::None},
    {QLatin1StringView("floyd-steinberg"), Dithering::FloydSteinberg},
    {QLatin1StringView("atkinson"), Dithering::Atkinson},
    {QLatin1StringView("jjn"), Dithering::JarvisJudiceNinke},
    {QLatin1StringView("bayer"), Dithering::Bayer4x4},
}};

// The text already carries the program's name and its line ends, so it is printed as it stands.
// Exit code 1 is what tells a mistake from help, which has no command either but code 0.
PictureCommandOutcome mistake(const QString& message) {
    return {std::nullopt, QStringLiteral("%1: %2\nTry --help.\n").arg(programName, message), 1};
}

} // namespace

// The first check that fails is the only one reported, in this order: syntax, help, number of
// files, placement, threshold, dithering, background.
PictureCommandOutcome parsePictureCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a picture of any format into the 128x64 24-bit BMP that IMAGE loads: scaled "
        "to the display, then black and white by a threshold or by dithering. Grey is "
        "0.299 red + 0.587 green + 0.114 blue, after transparent parts are laid over the "
        "background."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The picture to read."));
    parser.addPositionalArgument(QStringLiteral("OUT.bmp"), QStringLiteral("The file to write."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption fit(QStringLiteral("fit"),
                                 QStringLiteral("The whole picture, centred, the rest "
                                                "background (the default)."));
    const QCommandLineOption fill(QStringLiteral("fill"),
                                  QStringLiteral("The whole display, the picture centred and "
                                                 "cropped."));
    const QCommandLineOption stretch(QStringLiteral("stretch"),
                                     QStringLiteral("The whole picture over the whole display."));
    // The default is text and passes through the same check as a typed value, so it replaces the
    // one in FitOptions; the two have to agree at 128.
    const QCommandLineOption threshold(
        QStringLiteral("threshold"),
        QStringLiteral("Grey from N on is white, 0 to 255; 128 unless given."), QStringLiteral("N"),
        QStringLiteral("128"));
    const QCommandLineOption dither(
        QStringLiteral("dither"),
        QStringLiteral("none (the default), floyd-steinberg, atkinson, jjn "
                       "(Jarvis-Judice-Ninke) or bayer (ordered, 4x4)."),
        QStringLiteral("NAME"), QStringLiteral("none"));
    const QCommandLineOption invert(QStringLiteral("invert"),
                                    QStringLiteral("Swap the picture's light and dark; the "
                                                   "background stays."));
    const QCommandLineOption background(
        QStringLiteral("background"),
        QStringLiteral("white (the default) or black: around a fitted picture and behind its "
                       "transparent parts."),
        QStringLiteral("COLOUR"), QStringLiteral("white"));
    const QCommandLineOption text(QStringLiteral("text"),
                                  QStringLiteral("Write the bitmap text that the upload sends: "
                                                 "64 rows of 128 \"1\" or \"0\", each ending "
                                                 "CR LF."));
    parser.addOptions({help, fit, fill, stretch, threshold, dither, invert, background, text});

    // parse() hands errors back, where process() would print them and end the program.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    // Asked before the files are counted and the values checked, so --help works alone and even
    // beside a threshold of 999; an unknown option is still a mistake.
    if (parser.isSet(help))
        return {std::nullopt, parser.helpText(), 0};
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return mistake(files.size() < 2 ? QStringLiteral("needs IN and OUT.bmp")
                                        : QStringLiteral("unexpected argument %1").arg(files[2]));

    PictureCommand command;
    command.input = files[0];
    command.output = files[1];
    // isSet is yes or no, so --fill given twice counts 1 and passes, while --fit --fill counts 2
    // and is refused.
    if (int(parser.isSet(fit)) + int(parser.isSet(fill)) + int(parser.isSet(stretch)) > 1)
        return mistake(QStringLiteral("choose one of --fit, --fill and --stretch"));
    command.options.placement = parser.isSet(fill)      ? Placement::Fill
                                : parser.isSet(stretch) ? Placement::Stretch
                                                        : Placement::Fit;
    bool ok = false;
    // toInt gives 0 for a word such as "abc", and 0 is within the range, so ok has to be tested as
    // well. 0 and 255 pass, 256 does not.
    command.options.threshold = parser.value(threshold).toInt(&ok);
    if (!ok || command.options.threshold < 0 || command.options.threshold > 255)
        return mistake(QStringLiteral("--threshold needs a number from 0 to 255, not \"%1\"")
                           .arg(parser.value(threshold)));
    const QString ditherName = parser.value(dither);
    const auto chosen = std::find_if(ditherings.begin(), ditherings.end(),
                                     [&](const auto& entry) { return entry.first == ditherName; });
    if (chosen == ditherings.end())
        return mistake(QStringLiteral("--dither takes none, floyd-steinberg, atkinson, jjn or "
                                      "bayer, not \"%1\"")
                           .arg(ditherName));
    command.options.dithering = chosen->second;
    command.options.invert = parser.isSet(invert);
    const QString backgroundName = parser.value(background);
    // Other names are refused here, so whatever is not black below is white.
    if (backgroundName != u"white" && backgroundName != u"black")
        return mistake(
            QStringLiteral("--background takes white or black, not \"%1\"").arg(backgroundName));
    command.options.background = backgroundName == u"black" ? Background::Black : Background::White;
    command.text = parser.isSet(text);
    return {command, {}, 0};
}

std::optional<QString> runPictureCommand(const PictureCommand& command) {
    const auto picture = readPicture(command.input);
    if (picture.failure)
        return picture.failure;
    const MonoPicture result = fitPicture(picture.value, command.options);
    return writeWholeFile(command.output, command.text ? result.bitmapText() : result.bmpFile());
}

int pictureProgram(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const PictureCommandOutcome parsed = parsePictureCommand(arguments);
    // Without a command there is only text to show: help was asked for and goes to out, a mistake
    // goes to err.
    if (!parsed.command) {
        (parsed.exitCode == 0 ? out : err) << parsed.message;
        return parsed.exitCode;
    }
    if (const auto failure = runPictureCommand(*parsed.command)) {
        err << programName << ": " << *failure << Qt::endl;
        return 1;
    }
    return 0;
}
