#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>

class PortCom;

// The SEND IMAGE button's work: the image start, then one pixel command for
// every "0" of a bitmap text. Commands go to the port a few at a time, as the
// line carries them off, so the window stays live, other messages fit in
// between two commands, and a stopped upload leaves little behind. A command
// counts as sent only once it has left the port: the driver's queue and the
// line's speed are watched while the upload runs. It touches no control of the
// window.
class ImageUpload final : public QObject {
    Q_OBJECT
public:
    explicit ImageUpload(PortCom& port, QObject* parent = nullptr);

    // Sends `bitmapText` as it is now; during an upload, starts it over.
    void start(const QByteArray& bitmapText);
    // Sends nothing more: for disconnecting and closing. A lost device stops it too.
    void stop();
    [[nodiscard]] bool running() const { return m_running; }

signals:
    void started();
    // Pixel commands that have left the port so far, out of all of this upload.
    void progress(int sent, int total);
    // complete: every command has left the port; else it was stopped short.
    void finished(bool complete);

private:
    void onComm();
    void watchQueue();
    // Gives the port the next commands, as far as the line lets the upload run ahead.
    void handOver(qint64 gone);
    // Bytes of this upload that have left the port, at most.
    [[nodiscard]] qint64 bytesGone();
    void finish(bool complete);

    PortCom& m_port;
    QTimer m_queueWatch;
    QElapsedTimer m_clock;
    QList<QPoint> m_pixels;
    qsizetype m_next = 0;
    qint64 m_handedOver = 0; // bytes of this upload given to the port
    double m_carried = 0;    // of those, what the line can have carried so far
    qint64 m_lastLook = 0;   // on m_clock, in nanoseconds
    int m_shown = -1;
    bool m_running = false;
};
