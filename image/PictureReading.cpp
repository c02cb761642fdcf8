/*
 * Decodes and reduces a picture on a pool thread and brings the outcome back through the watcher,
 * which leads to one of two signals. Each start cancels the future before it, and that cancelling
 * keeps an outdated result silent.
 */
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
    auto promise = std::make_shared<QPromise<Result<Read>>>();
    stop();
    m_watcher.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, fileName] {
        promise->start();
        const auto picture = readPicture(fileName);
        // Cancelled during the decoding: the reductions that PictureFitter makes are skipped.
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        if (picture.ok())
            promise->addResult(
                Read{fileName, std::make_shared<const PictureFitter>(picture.value())});
        else
            promise->addResult(Failed{picture.failure()});
        promise->finish();
    });
}

void PictureReading::stop() { m_watcher.cancel(); }

void PictureReading::finished() {
    // A cancelled future finishes too, perhaps without a result, and result() needs one.
    if (m_watcher.isCanceled())
        return;
    const Result<Read> outcome = m_watcher.result();
    if (outcome.ok())
        emit read(outcome.value().fileName, outcome.value().fitter);
    else
        emit failed(outcome.failure());
}
