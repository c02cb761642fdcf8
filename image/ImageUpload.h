#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>

class PortCom;
class QAbstractButton;

// The SEND IMAGE button's work: the image start, then one pixel command for
// every "0" of the bitmap text. Each pixel command goes out when the port reports
// its transmit buffer empty, so the window stays live and other messages fit in
// between two commands. SEND IMAGE is disabled when the picture has gone out.
class ImageUpload final : public QObject {
    Q_OBJECT
public:
    ImageUpload(PortCom& port, const QByteArray& imgTmp, QAbstractButton& sendImg,
                QObject* parent = nullptr);

    // Sends the bitmap text as it is now; during an upload, starts it over.
    void start();
    // Sends nothing more: for disconnecting and closing. A lost device stops it too.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

signals:
    void started();
    // Pixel commands handed to the port so far, out of all of this upload.
    void progress(int done, int total);
    // Sent to its end or stopped.
    void finished();

private:
    void onComm();
    void finish();

    PortCom& m_port;
    const QByteArray& m_imgTmp;
    QAbstractButton& m_sendImg;
    QList<QPoint> m_pixels;
    qsizetype m_next = 0;
    bool m_running = false;
};
