/*
 * Turns the user's choice of a file into one of three signals. start() only opens the dialog; its
 * Closed signal later leads to load(), which reads the file and emits loaded, otherPicture or
 * refused.
 */
#include "app/BitmapLoader.h"

#include "app/CommonDialog.h"
#include "image/BitmapFile.h"

BitmapLoader::BitmapLoader(CommonDialog& dialog, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog) {
    connect(&m_dialog, &CommonDialog::Closed, this, [this] {
        // The name is empty after a cancel, and then no signal follows.
        if (const QString fileName = m_dialog.FileName(); !fileName.isEmpty())
            load(fileName);
    });
}

void BitmapLoader::start() {
    offerBmpAndPictureFiles(m_dialog, QStringLiteral("Select BMP 128x64 File"));
    m_dialog.ShowOpen();
}

void BitmapLoader::load(const QString& fileName) {
    const auto read = readBitmapFile(fileName);
    if (read.ok())
        emit loaded(read.value());
    else if (read.failure().otherPicture)
        emit otherPicture(fileName);
    else
        emit refused(read.failure().message);
}
