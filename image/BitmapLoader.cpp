#include "image/BitmapLoader.h"

#include "image/BitmapText.h"
#include "image/CommonDialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPixmap>

BitmapLoader::BitmapLoader(CommonDialog& dialog, QLabel& picture, QAbstractButton& sendImg,
                           QByteArray& imgTmp, QObject* parent)
    : QObject(parent)
    , m_dialog(dialog)
    , m_picture(picture)
    , m_sendImg(sendImg)
    , m_imgTmp(imgTmp) {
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
    m_imgTmp.clear();
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_picture.clear();
        emit loadFailed(QStringLiteral("%1 cannot be read: %2.").arg(fileName, file.errorString()));
        return;
    }

    // The preview shows the file whatever the reduction makes of it.
    QPixmap picture;
    picture.loadFromData(bytes);
    m_picture.setPixmap(picture);

    if (const auto text = bitmapText(bytes)) {
        m_imgTmp = *text;
        m_sendImg.setEnabled(true);
    }
}
