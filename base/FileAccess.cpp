/*
 * Opens, reads and replaces files, and words what went wrong. Reading goes through
 * openWithoutWaiting, which hands a checked descriptor to a QFile; readStart then takes a bounded
 * piece of it. Both forms of writeWholeFile end in one QSaveFile. A failed read gives the bare
 * reason, a failed write the finished sentence.
 */
#include "base/FileAccess.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString cannotRead(const QString& fileName, const QString& reason) {
    return QStringLiteral("%1 cannot be read: %2.").arg(fileName, reason);
}

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("%1 cannot be written: %2.").arg(fileName, reason);
}

QString notTheBmpTaken(const QString& fileName, const QString& reason) {
    return QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

Result<void, OpenFailure> openWithoutWaiting(QFile& file, const QString& fileName) {
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failed{OpenFailure{QString::fromLocal8Bit(std::strerror(errno))}};
    // A read-only open of a folder succeeds, so errno holds no reason and EISDIR supplies one.
    if (struct stat status{}; ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return Failed{OpenFailure{QString::fromLocal8Bit(std::strerror(EISDIR)), true}};
    }
    // On success the QFile owns the descriptor and closes it; only on failure is it closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failed{OpenFailure{file.errorString()}};
    }
    return {};
}

Result<FileStart, OpenFailure> readStart(const QString& fileName, qint64 count) {
    QFile file;
    if (auto opened = openWithoutWaiting(file, fileName); !opened.ok())
        return Failed{opened.failure()};
    QByteArray bytes = file.read(count);
    if (file.error() != QFileDevice::NoError)
        return Failed{OpenFailure{file.errorString()}};
    // A pipe has no size of its own: if 5 bytes come of 100 asked for, size is 5.
    const qint64 size = file.isSequential() ? bytes.size() : file.size();
    return FileStart{std::move(bytes), size};
}

Result<void> writeWholeFile(const QString& fileName, const QByteArray& bytes) {
    return writeWholeFile(fileName,
                          [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

Result<void> writeWholeFile(const QString& fileName,
                            const std::function<bool(QIODevice& file)>& write) {
    QSaveFile file(fileName);
    // The first failure stops the chain; without commit an existing target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        return Failed{cannotWrite(fileName, file.errorString())};
    return {};
}
