#pragma once

#include "image/FitOptions.h"
#include "tools/ProgramCommandLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// glcdterm-send PORT [--command LINE]... [--picture FILE [fit options]] [--wait MS]
// [--timeout MS],
// or glcdterm-send --list.
struct SendCommand {
    static constexpr std::chrono::milliseconds defaultWait{300};
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    bool list = false;
    QString port;
    // In order, each without its CR; the bytes the window would send for the text.
    QList<QByteArray> commands;
    // Each line of standard input is a command line.
    bool commandsFromInput = false;
    QString picture; // empty: none
    FitOptions fit;
    std::chrono::milliseconds wait = defaultWait;
    // How long a device may take nothing of what waits for it.
    std::chrono::milliseconds timeout = defaultTimeout;
};

// The command, or, for --help, --version and a mistake, what to print instead.
struct SendCommandOutcome {
    std::optional<SendCommand> command;
    ProgramMessage message;
};

// `arguments` starts with the program's name, as argv does. Standard input
// gives the command lines when no --command or --picture does and it is not a
// terminal, where no one would type them knowingly.
[[nodiscard]] SendCommandOutcome parseSendCommand(const QStringList& arguments,
                                                  bool inputIsTerminal);
