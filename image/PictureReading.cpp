#include "image/PictureReading.h"

#include "image/PictureFile.h"

#include <QPromise>
#include <QThreadPool>

PictureReading::PictureReading(QObject* parent)
    : QObject(parent) {
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PictureReading::finished);
}

void PictureReading::start(const QString& fileName) {
    // Shared, since the pool takes only work it can copy.
    auto promise = std::make_shared<QPromise<Outcome>>();
    stop();
    m_watcher.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, fileName] {
        promise->start();
        Outcome outcome{fileName, nullptr, {}};
        const auto picture = readPicture(fileName);
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        if (picture.failure)
            outcome.failure = *picture.failure;
        else
            outcome.fitter = std::make_shared<const PictureFitter>(picture.value);
        promise->addResult(std::move(outcome));
        promise->finish();
    });
}

void PictureReading::stop() { m_watcher.cancel(); }

void PictureReading::finished() {
    if (m_watcher.isCanceled())
        return;
    const Outcome outcome = m_watcher.result();
    if (outcome.fitter)
        emit read(outcome.fileName, outcome.fitter);
    else
        emit failed(outcome.failure);
}
