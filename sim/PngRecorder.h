#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

// Keeps a PNG file showing the display, at most 50 ms behind it, and writes it
// once more when it goes. The file is replaced whole, so a reader never finds
// half a picture.
class PngRecorder final : public QObject {
    Q_OBJECT
public:
    PngRecorder(QString path, const QImage& display, QObject* parent = nullptr);
    ~PngRecorder() override;

    // Writes the file now; false with a warning when it cannot be written.
    bool write();
    void displayChanged();

private:
    QString m_path;
    const QImage& m_display;
    QTimer m_delay;
};
