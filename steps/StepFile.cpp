/*
 * Turns a file into a list of steps, or into one message that says why nothing of it is sent. The
 * checks run from cheap to costly: size first, then whether the bytes are text, then the line
 * format. Steps are returned only after the last line has been parsed, so a mistake at the end
 * holds back the whole file.
 */
#include "steps/StepFile.h"

#include "base/FileAccess.h"
#include "steps/StepLines.h"

#include <QDir>

namespace {

// Bytes from 0x80 to 0x9F are left out here because they also occur inside valid UTF-8 characters;
// notText judges them later.
[[nodiscard]] bool isControl(uchar byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f;
}

[[nodiscard]] qsizetype lineAt(QByteArrayView bytes, qsizetype offset) {
    return 1 + bytes.first(offset).count('\n');
}

[[nodiscard]] QString notSent(const QString& fileName, const QString& reason) {
    return StepFile::aboutFile(fileName, QStringLiteral("not sent: %1.").arg(reason));
}

} // namespace

std::optional<QString> StepFile::notText(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        // The control test would catch NUL as well; it comes first to get its own wording.
        if (byte == 0)
            return QStringLiteral("it is not text: line %1 holds a NUL byte").arg(lineAt(bytes, i));
        if (isControl(byte))
            return QStringLiteral("it is not text: byte 0x%1 on line %2 is a control character")
                .arg(byte, 2, 16, QLatin1Char('0'))
                .arg(lineAt(bytes, i));
    }
    // What is not UTF-8 decodes to replacement characters, which encode otherwise.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return std::nullopt;
    // Only bytes that are not UTF-8 get here, to be judged as Latin-1: 0xE9 passes, 0x85 is
    // refused.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        if (byte >= 0x80 && byte <= 0x9f)
            return QStringLiteral("it is not text: byte 0x%1 on line %2 is neither UTF-8 nor "
                                  "a Latin-1 character")
                .arg(byte, 2, 16, QLatin1Char('0'))
                .arg(lineAt(bytes, i));
    }
    return std::nullopt;
}

Result<QList<SendStep>> StepFile::read(const QString& fileName) {
    // Asks for at most 1048577 bytes, one past the limit, so a huge file is not loaded just to be
    // refused. A file of exactly 1048576 bytes is taken.
    const auto start = readStart(fileName, largest + 1);
    if (!start.ok())
        return Failed{cannotRead(QDir::toNativeSeparators(fileName), start.failure().reason)};
    const auto& [bytes, size] = start.value();
    if (size > largest)
        return Failed{notSent(fileName, QStringLiteral("at %1 bytes it is larger than a file of "
                                                       "commands may be (%2 bytes)")
                                            .arg(size)
                                            .arg(largest))};
    if (const auto reason = notText(bytes))
        return Failed{notSent(fileName, *reason)};
    StepLines lines;
    auto steps = lines.take(bytes);
    if (!steps.ok())
        return Failed{notSent(fileName, steps.failure())};
    // A last line without a line end is still pending after take; without this call its step would
    // be lost.
    auto last = lines.end();
    if (!last.ok())
        return Failed{notSent(fileName, last.failure())};
    steps.value().append(std::move(last).value());
    return steps;
}

QString StepFile::aboutFile(const QString& fileName, const QString& what) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), what);
}
