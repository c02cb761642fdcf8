#include "image/PictureReading.h"

#include "image/FileAccess.h"

#include <QtConcurrent>

PictureReading::PictureReading(QObject* parent)
    : QObject(parent) {
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PictureReading::finished);
}

void PictureReading::start(const QString& fileName) {
    m_watcher.setFuture(QtConcurrent::run([fileName] {
        Outcome outcome{fileName, nullptr, {}};
        const QImage picture = readPicture(fileName, outcome.failure);
        if (!picture.isNull())
            outcome.fitter = std::make_shared<const PictureFitter>(picture);
        return outcome;
    }));
}

void PictureReading::finished() {
    const Outcome outcome = m_watcher.result();
    if (outcome.fitter)
        emit read(outcome.fileName, outcome.fitter);
    else
        emit failed(outcome.failure);
}
