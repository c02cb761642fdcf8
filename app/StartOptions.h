#pragma once

#include "tools/ProgramCommandLine.h"

#include <QStringList>

#include <optional>

class DetectCom;

// glcdterm [PORT] [--connect]: the port chosen at start, as if picked in the
// Port menu, and whether to connect to it at once.
struct StartChoice {
    std::optional<qint16> port;
    bool connect = false;

    friend bool operator==(const StartChoice&, const StartChoice&) = default;
};

// The choice, or, for --help, --version and a mistake, what to print instead.
struct StartOutcome {
    std::optional<StartChoice> choice;
    ProgramMessage message;
};

// `arguments` starts with the program's name, as argv does. A PORT is looked
// for in a scan of `probe` made now, numbered as the Port menu numbers it.
[[nodiscard]] StartOutcome parseStart(const QStringList& arguments, DetectCom& probe);
