#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

class QIODevice;

// The one wording of a file that failed, with its name and the reason.
[[nodiscard]] QString cannotRead(const QString& fileName, const QString& reason);
[[nodiscard]] QString cannotWrite(const QString& fileName, const QString& reason);
// A file that is not the one BMP layout that IMAGE and the simulator take.
[[nodiscard]] QString notTheBmpTaken(const QString& fileName, const QString& reason);

struct OpenFailure {
    QString reason; // what the system said
    bool directory = false;
};

// Opens `file` on `fileName` for reading without waiting, so that a named pipe
// with no writer cannot hold up the window. A folder, which would open, is refused.
[[nodiscard]] Result<void, OpenFailure> openWithoutWaiting(QFile& file, const QString& fileName);

// The start of a file: at most the bytes asked for, and the size of the whole
// file (of a pipe, what was read).
struct FileStart {
    QByteArray bytes;
    qint64 size = 0;
};

// Reads at most `count` bytes of `fileName`, opened as openWithoutWaiting opens
// it: a huge or endless file is never read through.
[[nodiscard]] Result<FileStart, OpenFailure> readStart(const QString& fileName, qint64 count);

// Writes `bytes` as the whole of `fileName`, replacing it only when all is
// written; the message when it cannot.
[[nodiscard]] Result<void> writeWholeFile(const QString& fileName, const QByteArray& bytes);
// The same for what `write` writes, which says false when the file failed.
[[nodiscard]] Result<void> writeWholeFile(const QString& fileName,
                                          const std::function<bool(QIODevice& file)>& write);
