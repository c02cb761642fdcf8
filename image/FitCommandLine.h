#pragma once

#include "image/FitOptions.h"
#include "terminal/Result.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// The options that fit a picture to the display, as every program that takes
// a picture of any kind reads them: --fit, --fill, --stretch, --threshold,
// --dither, --invert and --background.
class FitCommandLine final {
public:
    FitCommandLine();

    void addTo(QCommandLineParser& parser) const;
    // The options of a parsed command line, or what is wrong with them.
    [[nodiscard]] Result<FitOptions> read(const QCommandLineParser& parser) const;
    // Whether the command line gives any of them.
    [[nodiscard]] bool anyIsSet(const QCommandLineParser& parser) const;

private:
    QCommandLineOption m_fit;
    QCommandLineOption m_fill;
    QCommandLineOption m_stretch;
    QCommandLineOption m_threshold;
    QCommandLineOption m_dither;
    QCommandLineOption m_invert;
    QCommandLineOption m_background;
};
