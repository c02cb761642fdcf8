#pragma once

#include <QProgressBar>

// The upload's bar: the share of the picture sent and the time the rest takes,
// in words on the bar and for screen readers, whose value is the share in
// percent. Its own value is the pixel commands sent, out of all of the upload.
class UploadBar final : public QProgressBar {
    Q_OBJECT
public:
    explicit UploadBar(QWidget* parent = nullptr);

    // `sent` of `total` pixel commands have gone; the rest takes `secondsLeft`.
    void showProgress(int sent, int total, double secondsLeft);
    // "25%, 0:27 left".
    [[nodiscard]] QString text() const override;
    [[nodiscard]] int percent() const;

private:
    int m_sent = 0;
    int m_total = 0;
    double m_secondsLeft = 0;
};
