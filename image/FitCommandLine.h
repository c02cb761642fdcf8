#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"
#include "image/FitOptions.h"

#include <QList>

// The options that fit a picture to the display, as every program that takes
// a picture of any kind reads them: --fit, --fill, --stretch, --threshold,
// --dither, --invert and --background, their defaults those of FitOptions.
class FitCommandLine final {
public:
    // Their rows, for a program's table.
    [[nodiscard]] static QList<ProgramOption> options();
    // The options of a parsed command line, or what is wrong with them.
    [[nodiscard]] static Result<FitOptions, ProgramMessage> read(const ProgramCommandLine& line,
                                                                 const GivenCommandLine& given);
    // Whether the command line gives any of them.
    [[nodiscard]] static bool anyIsSet(const GivenCommandLine& given);
};
