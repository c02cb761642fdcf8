#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

struct SimOptions {
    static constexpr QLatin1StringView defaultName{"glcdterm-sim"};

    QString name = defaultName;
    bool headless = false;
    QString pngPath;  // empty: no PNG
    QString showPath; // empty: the display starts blank
    bool lineRate = false;
    std::chrono::milliseconds replyDelay{0};
    bool flood = false;
    std::optional<std::chrono::seconds> floodDuration; // empty: flood until the end
};

// The simulator's options.
[[nodiscard]] ProgramCommandLine simCommandLine();

// `arguments` starts with the program's name, as argv does. The options, or,
// for --help, --version and a mistake, what to print instead.
[[nodiscard]] Result<SimOptions, ProgramMessage> parseSimOptions(const QStringList& arguments);
