#include "app/PictureFitting.h"

#include "app/PictureFitDialog.h"

#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

// Every format this Qt reads, then any file, since a picture's name need not say what it is.
QString pictureFilter() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.%1").arg(QString::fromLatin1(suffix)));
    return QStringLiteral("Pictures|%1|All files|*").arg(patterns.join(u' '));
}

} // namespace

PictureFitting::PictureFitting(QWidget& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_chooser(&window, QStringLiteral("PictureChooser")) {
    m_chooser.setFilter(pictureFilter());
    m_chooser.setDialogTitle(QStringLiteral("Fit a picture"));
    connect(&m_chooser, &CommonDialog::Closed, this, [this] {
        if (const QString fileName = m_chooser.FileName(); !fileName.isEmpty())
            open(fileName);
    });
    connect(&m_reading, &PictureReading::read, this, &PictureFitting::showDialog);
    connect(&m_reading, &PictureReading::failed, this, &PictureFitting::failed);
}

QString PictureFitting::droppedFile(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

void PictureFitting::choose() { m_chooser.ShowOpen(); }

void PictureFitting::open(const QString& fileName) {
    if (!m_dialog)
        m_reading.start(fileName);
}

void PictureFitting::showDialog(const QString& fileName,
                                std::shared_ptr<const PictureFitter> fitter) {
    if (m_dialog)
        return;
    m_dialog = new PictureFitDialog(fileName, std::move(fitter), &m_window);
    connect(m_dialog, &PictureFitDialog::used, this, &PictureFitting::used);
    m_dialog->open();
}
