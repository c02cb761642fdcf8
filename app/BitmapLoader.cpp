/*
 * Splits a load in two: start() shows the dialog and returns, and the dialog's Closed signal later
 * takes the chosen name to load(), which emits one of the two signals.
 */
#include "app/BitmapLoader.h"

#include "app/CommonDialog.h"
#include "image/BitmapFile.h"

BitmapLoader::BitmapLoader(CommonDialog& dialog, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog) {
    connect(&m_dialog, &CommonDialog::Closed, this, [this] {
        // After a cancel neither signal goes out.
        if (const QString fileName = m_dialog.FileName(); !fileName.isEmpty())
            load(fileName);
    });
}

void BitmapLoader::start() {
    offerBmpFiles(m_dialog, QStringLiteral("Select BMP 128x64 File"));
    m_dialog.ShowOpen();
}

void BitmapLoader::load(const QString& fileName) {
    const auto read = readBitmapFile(fileName);
    if (const auto& refusal = read.failure)
        emit refused(refusal->message, refusal->otherPicture ? fileName : QString());
    else
        emit loaded(read.value);
}
