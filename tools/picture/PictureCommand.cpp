/*
 * Turns one picture file into the display's black and white picture and writes it out.
 * pictureProgram() runs the stages in order: the arguments become a PictureCommand, then
 * runPictureCommand() reads, fits, encodes and writes. The first failure ends the run: one from
 * parsing carries its own text and exit code, while one from the run is printed to err under the
 * program's name and gives exit code 1.
 */
#include "tools/picture/PictureCommand.h"

#include "base/FileAccess.h"
#include "base/Result.h"
#include "image/FitCommandLine.h"
#include "image/PictureFile.h"
#include "image/PictureFit.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextStream>

#include <utility>

namespace {

const QLatin1StringView programName("glcdterm-picture");
const QByteArray bmpSuffix("bmp");

// The formats Qt can write, but BMP, which is always the one layout IMAGE loads.
bool canWrite(const QByteArray& suffix) {
    // The comparison is exact and Qt lists its formats in lower case, so the suffix has to come
    // from suffixOf(). An empty suffix matches nothing and is refused.
    return suffix == bmpSuffix || QImageWriter::supportedImageFormats().contains(suffix);
}

// Only the part after the last dot counts: "a.b.PNG" gives "png", and a name without a dot gives
// an empty suffix.
QByteArray suffixOf(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower().toLatin1();
}

// The picture in the format the file's name asks for; the writer's reason when it fails.
Result<QByteArray> encoded(const MonoPicture& picture, const QByteArray& suffix) {
    if (suffix == bmpSuffix)
        return picture.bmpFile();
    // Encoded in memory first, so that a failure of the writer is known before the output file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, suffix);
    if (!writer.write(picture.image()))
        return Failed{writer.errorString()};
    return bytes;
}

} // namespace

ProgramCommandLine pictureCommandLine() {
    QList<ProgramOption> options = FitCommandLine::options();
    options.append({.name = QStringLiteral("text"),
                    .help = QStringLiteral("Write the bitmap text that the upload sends: 64 rows "
                                           "of 128 \"1\" or \"0\", each ending CR LF, whatever "
                                           "OUT's extension")});
    return {programName,
            QStringLiteral(
                "Makes a picture of any format into the 128x64 picture that IMAGE loads: scaled "
                "to the display, then black and white by a threshold or by dithering. Grey is "
                "0.299 red + 0.587 green + 0.114 blue, after transparent parts are laid over the "
                "background. OUT's extension names the format: .bmp gives the 24-bit BMP that "
                "IMAGE loads, .png a PNG, and so on for every format Qt writes."),
            options,
            {{QStringLiteral("IN"), QStringLiteral("The picture to read.")},
             {QStringLiteral("OUT"), QStringLiteral("The file to write.")}}};
}

Result<PictureCommand, ProgramMessage> parsePictureCommand(const QStringList& arguments) {
    const ProgramCommandLine line = pictureCommandLine();
    const auto parsed = line.parse(arguments);
    if (!parsed.ok())
        return Failed{parsed.failure()};
    const GivenCommandLine& given = parsed.value();
    const QStringList& files = given.arguments();
    if (files.size() < 2)
        return Failed{line.mistake(QStringLiteral("needs IN and OUT"))};

    PictureCommand command;
    command.input = files[0];
    command.output = files[1];
    const auto options = FitCommandLine::read(line, given);
    if (!options.ok())
        return Failed{options.failure()};
    command.options = options.value();
    command.text = given.isSet(QStringLiteral("text"));
    // Checked before the input is read, so that an unusable extension is told as a usage mistake
    // and not after the work is done. The text has no picture format, so with --text OUT may have
    // any extension or none.
    if (!command.text && !canWrite(suffixOf(command.output)))
        return Failed{line.mistake(QStringLiteral("cannot write %1: its extension names no "
                                                  "picture format it can write (.bmp, .png, ...)")
                                       .arg(command.output))};
    return command;
}

Result<void> runPictureCommand(const PictureCommand& command) {
    const auto picture = readPicture(command.input);
    if (!picture.ok())
        return Failed{picture.failure()};
    const MonoPicture result = fitPicture(picture.value(), command.options);
    if (command.text)
        return writeWholeFile(command.output, result.bitmapText());
    const auto bytes = encoded(result, suffixOf(command.output));
    // The writer works on a buffer and knows no file name, so OUT is joined to its reason here.
    if (!bytes.ok())
        return Failed{cannotWrite(command.output, bytes.failure())};
    return writeWholeFile(command.output, bytes.value());
}

int pictureProgram(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const auto parsed = parsePictureCommand(arguments);
    // --help and --version arrive here as failures too, with exit code 0, so a failed parse need
    // not mean a failed program.
    if (!parsed.ok())
        return printProgramMessage(parsed.failure(), out, err);
    if (const auto run = runPictureCommand(parsed.value()); !run.ok()) {
        err << programName << ": " << run.failure() << Qt::endl;
        return 1;
    }
    return 0;
}
