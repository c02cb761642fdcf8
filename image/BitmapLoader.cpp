#include "image/BitmapLoader.h"

#include "image/BitmapText.h"
#include "image/CommonDialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    // Opened without waiting, so that a named pipe with no writer cannot hold up the window.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(fileName, file.errorString());
        return;
    }

    // At most one byte more than the one length taken: a huge or endless file is
    // never read through.
    const QByteArray bytes = file.read(bmpFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        fail(fileName, file.errorString());
        return;
    }

    // The preview shows the file whatever the reduction makes of it; a longer one
    // is read again as far as its format needs.
    QImage preview;
    if (bytes.size() <= bmpFileSize)
        preview.loadFromData(bytes);
    else if (!file.isSequential() && file.seek(0))
        preview = QImageReader(&file).read();
    m_picture.setPixmap(QPixmap::fromImage(preview));

    if (const auto text = bitmapText(bytes)) {
        m_imgTmp = *text;
        m_sendImg.setEnabled(true);
    }
}

void BitmapLoader::fail(const QString& fileName, const QString& reason) {
    m_picture.clear();
    emit loadFailed(QStringLiteral("%1 cannot be read: %2.").arg(fileName, reason));
}
