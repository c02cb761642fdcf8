#include "image/FitCommandLine.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const std::array<std::pair<QLatin1StringView, Dithering>, 5> ditheringNames{{
    {QLatin1StringView("none"), Dithering::None},
    {QLatin1StringView("floyd-steinberg"), Dithering::FloydSteinberg},
    {QLatin1StringView("atkinson"), Dithering::Atkinson},
    {QLatin1StringView("jjn"), Dithering::JarvisJudiceNinke},
    {QLatin1StringView("bayer"), Dithering::Bayer4x4},
}};

} // namespace

FitCommandLine::FitCommandLine()
    : m_fit(QStringLiteral("fit"),
            QStringLiteral("The whole picture, centred, the rest background (the default)."))
    , m_fill(QStringLiteral("fill"),
             QStringLiteral("The whole display, the picture centred and cropped."))
    , m_stretch(QStringLiteral("stretch"),
                QStringLiteral("The whole picture over the whole display."))
    , m_threshold(QStringLiteral("threshold"),
                  QStringLiteral("Grey from N on is white, 0 to 255; 128 unless given."),
                  QStringLiteral("N"), QStringLiteral("128"))
    , m_dither(QStringLiteral("dither"),
               QStringLiteral("none (the default), floyd-steinberg, atkinson, jjn "
                              "(Jarvis-Judice-Ninke) or bayer (ordered, 4x4)."),
               QStringLiteral("NAME"), QStringLiteral("none"))
    , m_invert(QStringLiteral("invert"),
               QStringLiteral("Swap the picture's light and dark; the background stays."))
    , m_background(QStringLiteral("background"),
                   QStringLiteral("white (the default) or black: around a fitted picture and "
                                  "behind its transparent parts."),
                   QStringLiteral("COLOUR"), QStringLiteral("white")) {}

void FitCommandLine::addTo(QCommandLineParser& parser) const {
    parser.addOptions({m_fit, m_fill, m_stretch, m_threshold, m_dither, m_invert, m_background});
}

Result<FitOptions> FitCommandLine::read(const QCommandLineParser& parser) const {
    FitOptions options;
    if (int(parser.isSet(m_fit)) + int(parser.isSet(m_fill)) + int(parser.isSet(m_stretch)) > 1)
        return Failed{QStringLiteral("choose one of --fit, --fill and --stretch")};
    options.placement = parser.isSet(m_fill)      ? Placement::Fill
                        : parser.isSet(m_stretch) ? Placement::Stretch
                                                  : Placement::Fit;
    bool ok = false;
    options.threshold = parser.value(m_threshold).toInt(&ok);
    if (!ok || options.threshold < 0 || options.threshold > 255)
        return Failed{QStringLiteral("--threshold needs a number from 0 to 255, not \"%1\"")
                          .arg(parser.value(m_threshold))};
    const QString ditherName = parser.value(m_dither);
    const auto chosen = std::find_if(ditheringNames.begin(), ditheringNames.end(),
                                     [&](const auto& entry) { return entry.first == ditherName; });
    if (chosen == ditheringNames.end())
        return Failed{QStringLiteral("--dither takes none, floyd-steinberg, atkinson, jjn or "
                                     "bayer, not \"%1\"")
                          .arg(ditherName)};
    options.dithering = chosen->second;
    options.invert = parser.isSet(m_invert);
    const QString backgroundName = parser.value(m_background);
    if (backgroundName != u"white" && backgroundName != u"black")
        return Failed{
            QStringLiteral("--background takes white or black, not \"%1\"").arg(backgroundName)};
    options.background = backgroundName == u"black" ? Background::Black : Background::White;
    return options;
}

bool FitCommandLine::anyIsSet(const QCommandLineParser& parser) const {
    return std::ranges::any_of(
        std::array{&m_fit, &m_fill, &m_stretch, &m_threshold, &m_dither, &m_invert, &m_background},
        [&](const QCommandLineOption* option) { return parser.isSet(*option); });
}
