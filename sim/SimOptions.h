#pragma once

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

// The options, or, for --help and for a mistake, the text to print and the exit code.
struct SimOptionsOutcome {
    std::optional<SimOptions> options;
    QString message;
    int exitCode = 0;
};

// `arguments` starts with the program's name, as argv does.
[[nodiscard]] SimOptionsOutcome parseSimOptions(const QStringList& arguments);
