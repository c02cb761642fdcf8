/*
 * Opens, reads and replaces files, and words what went wrong for the user. Both readers go through
 * openWithoutWaiting, which hands the QFile a descriptor it has already checked: readStart takes a
 * limited number of bytes, readPicture decodes a whole picture at a reduced size where it can.
 * Writing goes through a temporary file that takes the old one's place only at the end.
 */
#include "image/FileAccess.h"

#include "image/ReadingSize.h"

#include <QDir>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raised once, before any thread reads a picture: the limit is shared by every reader.
void raisePictureMemoryLimit() { QImageReader::setAllocationLimit(pictureMemoryLimitMb); }
// Runs during static initialisation, before main.
Q_CONSTRUCTOR_FUNCTION(raisePictureMemoryLimit)

// Whether holding the picture whole, at 4 bytes a pixel, takes more than a read may.
[[nodiscard]] bool tooLargeToHold(QSize size) {
    // Widened before multiplying: 40000×40000 pixels take 6400000000 bytes, more than an int
    // holds.
    return qint64(size.width()) * size.height() * 4 > qint64(pictureMemoryLimitMb) * 1024 * 1024;
}

} // namespace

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

std::optional<OpenFailure> openWithoutWaiting(QFile& file, const QString& fileName) {
    // O_NONBLOCK lets a pipe without a writer open at once; O_CLOEXEC keeps the descriptor from
    // programs started later.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenFailure{QString::fromLocal8Bit(std::strerror(errno))};
    // Opening a folder read-only succeeds, so it has to be recognised here.
    if (struct stat status{}; ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return OpenFailure{QString::fromLocal8Bit(std::strerror(EISDIR)), true};
    }
    // From here on the QFile owns the descriptor and closes it; on the paths before that it must
    // be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenFailure{file.errorString()};
    }
    return std::nullopt;
}

Result<FileStart, OpenFailure> readStart(const QString& fileName, qint64 count) {
    QFile file;
    if (auto opened = openWithoutWaiting(file, fileName))
        return {.failure = std::move(opened)};
    QByteArray bytes = file.read(count);
    // read returns only bytes, so a failure would otherwise look like a short file.
    if (file.error() != QFileDevice::NoError)
        return {.failure = OpenFailure{file.errorString()}};
    // Worked out before bytes is moved away. A pipe has no size to ask for, so one that holds more
    // than count reports just count.
    const qint64 size = file.isSequential() ? bytes.size() : file.size();
    return {.value = {std::move(bytes), size}};
}

Result<QImage> readPicture(const QString& fileName) {
    QFile file;
    if (const auto opened = openWithoutWaiting(file, fileName))
        return {.failure = cannotRead(fileName, opened->reason)};
    // Qt would call it an unsupported format.
    if (!file.isSequential() && file.size() == 0)
        return {.failure = cannotRead(fileName, QStringLiteral("the file is empty"))};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // The size is that of the picture as stored; it is turned upright after the read.
    const QSize stored = reader.size();
    // The flag is part of the 270 degree turn as well, so this catches both quarter turns, also
    // when mirrored. A stored 4000×3000 is then 3000×4000 upright.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    // The reader scales before it turns, so the size goes back to the stored orientation. When the
    // format does not tell its size, the picture is read unreduced.
    if (const QSize reduced = readingSize(upright); stored.isValid() && reduced != upright)
        reader.setScaledSize(turned ? reduced.transposed() : reduced);
    QImage picture = reader.read();
    if (picture.isNull())
        return {.failure =
                    cannotRead(fileName, stored.isValid() && tooLargeToHold(stored)
                                             ? QStringLiteral("it is too large (%1×%2 pixels)")
                                                   .arg(upright.width())
                                                   .arg(upright.height())
                                             : reader.errorString().toLower())};
    return {.value = std::move(picture)};
}

std::optional<QString> writeWholeFile(const QString& fileName, const QByteArray& bytes) {
    return writeWholeFile(fileName,
                          [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

std::optional<QString> writeWholeFile(const QString& fileName,
                                      const std::function<bool(QIODevice& file)>& write) {
    QSaveFile file(fileName);
    // The order matters: commit runs only after write has said true. On any earlier return the
    // QSaveFile drops its temporary file and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        return cannotWrite(fileName, file.errorString());
    return std::nullopt;
}
