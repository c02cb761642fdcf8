#include "image/BitmapFile.h"

#include "image/BitmapText.h"
#include "image/FileAccess.h"

Result<QByteArray> readBitmapFile(const QString& fileName) {
    // At most one byte more than the one length taken: a longer file's header alone refuses it.
    const auto start = readStart(fileName, bmpFileSize + 1);
    if (const auto& failure = start.failure)
        return {.failure = notTheBmpTaken(
                    fileName, failure->directory
                                  ? QStringLiteral("it is a directory")
                                  : QStringLiteral("it cannot be read (%1)").arg(failure->reason))};
    const auto& [bytes, size] = start.value;
    if (const QString mismatch = layoutMismatch(bytes, size); !mismatch.isEmpty())
        return {.failure = notTheBmpTaken(fileName, mismatch)};
    auto text = bitmapText(bytes);
    if (!text) {
        // Grown or cut between asking its size and reading it.
        return {.failure =
                    notTheBmpTaken(fileName, QStringLiteral("it changed while it was read"))};
    }
    return {.value = std::move(*text)};
}
