/*
 * Asks the user for a file through the dialog it is given, reads only the start of that file, and
 * emits either loaded with the bitmap text or refused with one sentence. start just opens the
 * dialog; the rest runs from its Closed signal. load returns at the first check that fails, so one
 * chosen file gives one signal.
 */
#include "image/BitmapLoader.h"

#include "image/BitmapText.h"
#include "image/CommonDialog.h"
#include "image/FileAccess.h"

#include <QDir>

BitmapLoader::BitmapLoader(CommonDialog& dialog, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog) {
    connect(&m_dialog, &CommonDialog::Closed, this, [this] {
        // An empty name means a cancel, and then neither signal is emitted.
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
    // Judged by the size reported for the file, since bytes holds at most 24631 of them.
    if (const QString mismatch = layoutMismatch(bytes, start.size); !mismatch.isEmpty()) {
        refuse(fileName, mismatch);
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

void BitmapLoader::refuse(const QString& fileName, const QString& reason) {
    emit refused(QStringLiteral("%1 is not a 128×64 24-bit BMP: %2.")
                     .arg(QDir::toNativeSeparators(fileName), reason));
}
