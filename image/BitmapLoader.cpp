#include "image/BitmapLoader.h"

#include "image/BitmapText.h"
#include "image/CommonDialog.h"
#include "image/FileAccess.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

namespace {

// A picture Qt reads whose header differs from the one layout taken: the wrong
// size, depth or kind. A 128x64 24-bit BMP of the wrong length is broken, not
// another picture, and so is a BMP whose header is cut short. Only the bytes
// already read are looked at, since the file may be a pipe; they hold a BMP's
// header, but not always all that comes before a photo's size.
[[nodiscard]] bool isOtherPicture(const QByteArray& head) {
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && (!head.startsWith("BM") || reader.size().isValid())
           && !layoutMismatch(head, bmpFileSize).isEmpty();
}

} // namespace

BitmapLoader::BitmapLoader(CommonDialog& dialog, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog) {
    connect(&m_dialog, &CommonDialog::Closed, this, [this] {
        if (const QString fileName = m_dialog.FileName(); !fileName.isEmpty())
            load(fileName);
    });
}

void BitmapLoader::start() {
    m_dialog.setDefaultExt(QStringLiteral("bmp"));
    m_dialog.setFilter(QStringLiteral("BitMaP File|*.bmp"));
    m_dialog.setDialogTitle(QStringLiteral("Select BMP 128x64 File"));
    m_dialog.ShowOpen();
}

void BitmapLoader::load(const QString& fileName) {
    // At most one byte more than the one length taken: a longer file's header alone refuses it.
    const FileStart start = readStart(fileName, bmpFileSize + 1);
    if (const auto& failure = start.failure) {
        refuse(fileName, failure->directory
                             ? QStringLiteral("it is a directory")
                             : QStringLiteral("it cannot be read (%1)").arg(failure->reason));
        return;
    }
    const QByteArray& bytes = start.bytes;
    if (const QString mismatch = layoutMismatch(bytes, start.size); !mismatch.isEmpty()) {
        refuse(fileName, mismatch, isOtherPicture(bytes) ? fileName : QString());
        return;
    }
    const auto text = bitmapText(bytes);
    if (!text) {
        // Grown or cut between asking its size and reading it.
        refuse(fileName, QStringLiteral("it changed while it was read"));
        return;
    }
    emit loaded(*text);
}

void BitmapLoader::refuse(const QString& fileName, const QString& reason,
                          const QString& otherPicture) {
    emit refused(QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.")
                     .arg(QDir::toNativeSeparators(fileName), reason),
                 otherPicture);
}
