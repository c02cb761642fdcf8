#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"

#include <QStringList>

#include <optional>

class DetectCom;

// glcdterm [PORT] [--connect] [--log FILE] [--timestamps] [--hex] [--reconnect]:
// the port chosen at start, as if picked in the Port menu, whether to connect
// to it at once, and the console's tools for this run, as if chosen in their
// menus but not remembered.
struct StartChoice {
    std::optional<qint16> port;
    bool connect = false;
    QString log; // empty: no log
    bool timestamps = false;
    bool hex = false;
    bool reconnect = false;

    friend bool operator==(const StartChoice&, const StartChoice&) = default;
};

// The window's options and its PORT.
[[nodiscard]] ProgramCommandLine startCommandLine();

// `arguments` starts with the program's name, as argv does. A PORT is looked
// for in a scan of `probe` made now, numbered as the Port menu numbers it. The
// choice, or, for --help, --version and a mistake, what to print instead.
[[nodiscard]] Result<StartChoice, ProgramMessage> parseStart(const QStringList& arguments,
                                                             DetectCom& probe);
