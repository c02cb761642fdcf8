/*
 * Describes the picture-fitting options to the command line and turns a parsed line back into
 * FitOptions. The same tables of names and values serve both directions, so a word that is offered
 * is also one that can be read. Defaults are taken from a default-constructed FitOptions and not
 * repeated here. Reading relies on the line having been parsed against these option rows, because
 * the name lookups do not handle an unknown word.
 */
#include "image/FitCommandLine.h"

#include <algorithm>
#include <array>

namespace {

// One word of the command line and the value it stands for; the note is shown beside it and may
// stay empty.
template <typename Kind> struct Named {
    QLatin1StringView name;
    Kind kind;
    QLatin1StringView note = {};
};

const std::array<Named<Placement>, 3> placements{{
    {QLatin1StringView("fit"), Placement::Fit,
     QLatin1StringView("The whole picture, centred, the rest background")},
    {QLatin1StringView("fill"), Placement::Fill,
     QLatin1StringView("The whole display, the picture centred and cropped")},
    {QLatin1StringView("stretch"), Placement::Stretch,
     QLatin1StringView("The whole picture over the whole display")},
}};

const std::array<Named<Dithering>, 5> ditherings{{
    {QLatin1StringView("none"), Dithering::None},
    {QLatin1StringView("floyd-steinberg"), Dithering::FloydSteinberg},
    {QLatin1StringView("atkinson"), Dithering::Atkinson},
    {QLatin1StringView("jjn"), Dithering::JarvisJudiceNinke,
     QLatin1StringView("Jarvis-Judice-Ninke")},
    {QLatin1StringView("bayer"), Dithering::Bayer4x4, QLatin1StringView("ordered, 4x4")},
}};

const std::array<Named<Background>, 2> backgrounds{{
    {QLatin1StringView("white"), Background::White},
    {QLatin1StringView("black"), Background::Black},
}};

// Shared by the option rows and by the reading of them, so that the two cannot differ in spelling.
const QString thresholdName = QStringLiteral("threshold");
const QString ditherName = QStringLiteral("dither");
const QString invertName = QStringLiteral("invert");
const QString backgroundName = QStringLiteral("background");

template <typename Kind, std::size_t count>
QList<OptionChoice> choicesOf(const std::array<Named<Kind>, count>& names) {
    // Keeps the order of the table, which is thus the order in which the choices are listed.
    QList<OptionChoice> choices;
    for (const auto& named : names)
        choices.append({named.name, named.note});
    return choices;
}

template <typename Kind, std::size_t count>
QString nameOf(const std::array<Named<Kind>, count>& names, Kind kind) {
    // The found entry is used without a test for the end, so every value that can be a default
    // needs a row in its table.
    return std::ranges::find(names, kind, &Named<Kind>::kind)->name;
}

// The parser has refused any name that is not one of these.
template <typename Kind, std::size_t count>
Kind kindNamed(const std::array<Named<Kind>, count>& names, const QString& name) {
    // The comparison is exact, case included: "black" is found, "Black" is not.
    return std::ranges::find(names, name, &Named<Kind>::name)->kind;
}

} // namespace

QList<ProgramOption> FitCommandLine::options() {
    const FitOptions defaults;
    QList<ProgramOption> rows;
    // Each placement is a flag of its own without an argument, unlike the dithering and the
    // background, which are one option with a choice of names.
    for (const auto& placement : placements)
        rows.append({.name = placement.name,
                     .help = placement.note,
                     .isDefault = placement.kind == defaults.placement});
    rows.append({.name = thresholdName,
                 .argument = QStringLiteral("N"),
                 .help = QStringLiteral("Grey from N on is white, 0 to 255"),
                 .byDefault = QString::number(defaults.threshold)});
    rows.append({.name = ditherName,
                 .argument = QStringLiteral("NAME"),
                 .byDefault = nameOf(ditherings, defaults.dithering),
                 .choices = choicesOf(ditherings)});
    rows.append(
        {.name = invertName,
         .help = QStringLiteral("Swap the picture's light and dark; the background stays")});
    rows.append({.name = backgroundName,
                 .argument = QStringLiteral("COLOUR"),
                 .help = QStringLiteral("around a fitted picture and behind its transparent parts"),
                 .byDefault = nameOf(backgrounds, defaults.background),
                 .choices = choicesOf(backgrounds)});
    return rows;
}

Result<FitOptions, ProgramMessage> FitCommandLine::read(const ProgramCommandLine& line,
                                                        const GivenCommandLine& given) {
    FitOptions options;
    // Separate flags can be given together, so the clash has to be counted here: --fit with --fill
    // gives 2 and is refused, while none at all is allowed.
    const auto chosen = std::ranges::count_if(
        placements, [&](const auto& placement) { return given.isSet(placement.name); });
    if (chosen > 1) {
        QStringList names;
        for (const auto& placement : placements)
            names.append(QStringLiteral("--") + placement.name);
        // Taken off so that it can follow "and": the message reads "choose one of --fit, --fill
        // and --stretch". It names every placement, not just those given.
        const QString last = names.takeLast();
        return Failed{line.mistake(
            QStringLiteral("choose one of %1 and %2").arg(names.join(QStringLiteral(", ")), last))};
    }
    // At most one flag is set by now, so the order of the table does not matter; with none set,
    // the default placement stays.
    for (const auto& placement : placements) {
        if (given.isSet(placement.name))
            options.placement = placement.kind;
    }
    // A threshold that is refused ends the reading with that message, passed on unchanged.
    const auto threshold = line.number(given, thresholdName, {0, 255});
    if (!threshold.ok())
        return Failed{threshold.failure()};
    options.threshold = threshold.value();
    // The value must be a name from the table even when the user left the option out, since the
    // lookup has no answer for an empty or unknown one. The same holds for the background below.
    options.dithering = kindNamed(ditherings, given.value(ditherName));
    options.invert = given.isSet(invertName);
    options.background = kindNamed(backgrounds, given.value(backgroundName));
    return options;
}

bool FitCommandLine::anyIsSet(const GivenCommandLine& given) {
    // Goes through the rows themselves, so an option added to them is counted here without a
    // change.
    return std::ranges::any_of(options(),
                               [&](const ProgramOption& row) { return given.isSet(row.name); });
}
