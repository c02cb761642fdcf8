#include "image/ImageUpload.h"

#include "image/PixelWalk.h"
#include "serial/PortCom.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"

#include <QAbstractButton>

ImageUpload::ImageUpload(PortCom& port, const QByteArray& imgTmp, QAbstractButton& sendImg,
                         QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_imgTmp(imgTmp)
    , m_sendImg(sendImg) {
    connect(&m_port, &PortCom::OnComm, this, &ImageUpload::onComm);
    connect(&m_port, &PortCom::deviceLost, this, &ImageUpload::stop);
}

void ImageUpload::start() {
    m_pixels = pixelsToDraw(m_imgTmp);
    m_next = 0;
    SendData(m_port, imageStart());
    if (!m_running) {
        m_running = true;
        emit started();
    }
    emit progress(0, int(m_pixels.size()));
}

void ImageUpload::stop() {
    if (m_running)
        finish();
}

void ImageUpload::onComm() {
    if (!m_running || m_port.CommEvent() != PortCom::Send)
        return;
    if (m_next == m_pixels.size()) {
        m_sendImg.setEnabled(false);
        finish();
        return;
    }
    const QPoint pixel = m_pixels[m_next++];
    SendData(m_port, pixelCommand(pixel.x(), pixel.y()));
    emit progress(int(m_next), int(m_pixels.size()));
}

void ImageUpload::finish() {
    m_running = false;
    m_pixels.clear();
    emit finished();
}
