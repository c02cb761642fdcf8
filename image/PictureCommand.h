#pragma once

#include "image/FitOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// glcdterm-picture IN OUT.bmp [options]: a picture of any format to the 128x64
// BMP that IMAGE loads, or with --text to the bitmap text that the upload sends.
struct PictureCommand {
    QString input;
    QString output;
    FitOptions options;
    bool text = false;
};

// The command, or, for --help and for a mistake, the text to print and the exit code.
struct PictureCommandOutcome {
    std::optional<PictureCommand> command;
    QString message;
    int exitCode = 0;
};

// `arguments` starts with the program's name, as argv does.
[[nodiscard]] PictureCommandOutcome parsePictureCommand(const QStringList& arguments);

// Reads, converts and writes; the message when a file fails.
[[nodiscard]] std::optional<QString> runPictureCommand(const PictureCommand& command);

// The whole program: its exit code, its help and results on `out`, its complaints on `err`.
int pictureProgram(const QStringList& arguments, QTextStream& out, QTextStream& err);
