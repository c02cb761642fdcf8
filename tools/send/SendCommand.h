#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"
#include "image/FitOptions.h"
#include "steps/SendStep.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

// glcdterm-send PORT [--command LINE | --picture FILE [--expect REGEX]...]...
// [fit options] [--wait MS] [--timeout MS] [--quiet],
// or glcdterm-send --list.
struct SendCommand {
    static constexpr std::chrono::milliseconds defaultWait{300};
    static constexpr std::chrono::milliseconds defaultTimeout = defaultStepTimeout;

    bool list = false;
    QString port;
    // In the order given: each command without its CR, the bytes the window
    // would send for the text; each picture by its file.
    QList<SendStep> steps;
    // Standard input gives the steps, in the line format of StepLines.
    bool stepsFromInput = false;
    FitOptions fit;
    std::chrono::milliseconds wait = defaultWait;
    // How long a device may take nothing of what waits for it.
    std::chrono::milliseconds timeout = defaultTimeout;
    // Only the device lines that no wait took go to the output.
    bool quiet = false;
};

// The sender's options and its PORT.
[[nodiscard]] ProgramCommandLine sendCommandLine();

// `arguments` starts with the program's name, as argv does. Standard input
// gives the command lines when no --command or --picture does and it is not a
// terminal, where no one would type them knowingly. The command, or, for
// --help, --version and a mistake, what to print instead.
[[nodiscard]] Result<SendCommand, ProgramMessage> parseSendCommand(const QStringList& arguments,
                                                                   bool inputIsTerminal);
