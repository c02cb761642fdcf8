#pragma once

#include "base/Result.h"
#include "image/PictureFit.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

// Reads a picture file and reduces it for the fit dialog away from the window's
// thread, since a camera's photo takes a good part of a second to decode, and
// reports by signal. A newer start supersedes a read still running, and a
// stopped or superseded read reports nothing.
class PictureReading final : public QObject {
    Q_OBJECT
public:
    explicit PictureReading(QObject* parent = nullptr);

    void start(const QString& fileName);
    // The read under way, if any, reports nothing; the decoding itself cannot
    // be cut short, but what would follow it is left out.
    void stop();

signals:
    void read(const QString& fileName, std::shared_ptr<const PictureFitter> fitter);
    // The file's name and the reason, in words.
    void failed(const QString& message);

private:
    struct Read {
        QString fileName;
        std::shared_ptr<const PictureFitter> fitter;
    };

    void finished();

    QFutureWatcher<Result<Read>> m_watcher;
};
