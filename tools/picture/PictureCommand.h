#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"
#include "image/FitOptions.h"

#include <QString>
#include <QStringList>

class QTextStream;

// glcdterm-picture IN OUT [options]: a picture of any format to the 128x64
// picture that IMAGE loads, in the format OUT's extension names, or with --text
// to the bitmap text that the upload sends.
struct PictureCommand {
    QString input;
    QString output;
    FitOptions options;
    bool text = false;
};

// The program's options and arguments.
[[nodiscard]] ProgramCommandLine pictureCommandLine();

// `arguments` starts with the program's name, as argv does. The command, or,
// for --help, --version and a mistake, what to print instead.
[[nodiscard]] Result<PictureCommand, ProgramMessage>
parsePictureCommand(const QStringList& arguments);

// Reads, converts and writes; the message when a file fails.
[[nodiscard]] Result<void> runPictureCommand(const PictureCommand& command);

// The whole program: its exit code, its help and results on `out`, its complaints on `err`.
int pictureProgram(const QStringList& arguments, QTextStream& out, QTextStream& err);
