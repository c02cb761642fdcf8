/*
 * Saves the display image after a short delay, so that changes close together share one write. The
 * image is held by reference and must outlive the recorder, whose destructor reads it once more.
 */
#include "sim/PngRecorder.h"

#include <QSaveFile>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds maxLag{50};

} // namespace

PngRecorder::PngRecorder(QString path, const QImage& display, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_display(display) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(maxLag);
    connect(&m_delay, &QTimer::timeout, this, &PngRecorder::write);
}

PngRecorder::~PngRecorder() { write(); }

bool PngRecorder::write() {
    // This write covers a pending change too, so the timer has nothing left to do.
    m_delay.stop();
    QSaveFile file(m_path);
    // QSaveFile replaces the old file only at commit(); a failure before that leaves it as it was.
    if (file.open(QIODevice::WriteOnly) && m_display.save(&file, "PNG") && file.commit())
        return true;
    qWarning("glcdterm-sim: cannot write %s: %s", qPrintable(m_path),
             qPrintable(file.errorString()));
    return false;
}

void PngRecorder::displayChanged() {
    // Not restarted by later changes: a long upload still shows up while it runs.
    if (!m_delay.isActive())
        m_delay.start();
}
