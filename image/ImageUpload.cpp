#include "image/ImageUpload.h"

#include "image/PixelWalk.h"
#include "serial/PortCom.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"

#include <algorithm>
#include <chrono>

namespace {

// Often enough to keep the line busy and the bar smooth; only while an upload runs.
constexpr std::chrono::milliseconds queueWatchPeriod{5};
// How far the upload runs ahead of the line. Whatever is handed over sits in
// buffers that closing the port cannot always empty (a pty's, a USB adapter's
// own), and would still reach the device; this is a few periods of the line.
constexpr qint64 aheadOfTheLine = 160;

const qint64 imageStartSize = imageStart().size();
const qint64 pixelCommandSize = pixelCommand(0, 0).size();

} // namespace

ImageUpload::ImageUpload(PortCom& port, QObject* parent)
    : QObject(parent)
    , m_port(port) {
    m_queueWatch.setInterval(queueWatchPeriod);
    m_queueWatch.setTimerType(Qt::PreciseTimer);
    connect(&m_queueWatch, &QTimer::timeout, this, &ImageUpload::watchQueue);
    connect(&m_port, &PortCom::OnComm, this, &ImageUpload::onComm);
    connect(&m_port, &PortCom::deviceLost, this, &ImageUpload::stop);
}

void ImageUpload::start(const QByteArray& bitmapText) {
    m_pixels = pixelsToDraw(bitmapText);
    m_next = 0;
    m_shown = 0;
    SendData(m_port, imageStart());
    m_handedOver = imageStartSize;
    m_carried = 0;
    m_lastLook = 0;
    m_clock.start();
    if (!m_running) {
        m_running = true;
        m_queueWatch.start();
        emit started();
    }
    emit progress(0, int(m_pixels.size()));
}

void ImageUpload::stop() {
    if (m_running)
        finish(false);
}

void ImageUpload::onComm() {
    if (m_running && m_port.CommEvent() == PortCom::Send)
        handOver(bytesGone());
}

void ImageUpload::handOver(qint64 gone) {
    while (m_next < m_pixels.size() && m_handedOver + pixelCommandSize - gone <= aheadOfTheLine) {
        const QPoint pixel = m_pixels[m_next++];
        SendData(m_port, pixelCommand(pixel.x(), pixel.y()));
        m_handedOver += pixelCommandSize;
    }
}

// The driver's queue says what is still waiting; no byte leaves faster than the
// line carries it, which also covers what the queue does not count. The line
// carries only what it has been given: time it stood idle is not carried over.
qint64 ImageUpload::bytesGone() {
    const qint64 now = m_clock.nsecsElapsed();
    m_carried = std::min(double(m_handedOver),
                         m_carried + double(now - m_lastLook) / 1e9 * m_port.lineBytesPerSecond());
    m_lastLook = now;
    const qint64 leftQueue = m_handedOver - m_port.OutBufferCount();
    return std::max<qint64>(0, std::min(leftQueue, qint64(m_carried)));
}

void ImageUpload::watchQueue() {
    const qint64 gone = bytesGone();
    handOver(gone);
    const int sent = int(std::clamp<qint64>((gone - imageStartSize) / pixelCommandSize, 0, m_next));
    if (sent != m_shown) {
        m_shown = sent;
        emit progress(sent, int(m_pixels.size()));
    }
    if (m_next == m_pixels.size() && gone >= m_handedOver)
        finish(true);
}

void ImageUpload::finish(bool complete) {
    m_running = false;
    m_queueWatch.stop();
    m_pixels.clear();
    m_next = 0;
    emit finished(complete);
}
