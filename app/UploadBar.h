#pragma once

#include <QProgressBar>

// The upload's bar: the share of the picture sent and the time the rest takes,
// in words on the bar and for screen readers, whose value is the share in
// percent. Its own value is the pixel commands sent, out of all of the upload.
// For a file of commands it tells the step under way ("12 of 40"), and its
// share of the steps in percent.
class UploadBar final : public QProgressBar {
    Q_OBJECT
public:
    explicit UploadBar(QWidget* parent = nullptr);

    // `sent` of `total` pixel commands have gone; the rest takes `secondsLeft`.
    void showProgress(int sent, int total, double secondsLeft);
    // Step `at` of the `total` of a file is under way.
    void showStep(int at, int total);
    // "25%, 0:27 left", or "12 of 40".
    [[nodiscard]] QString text() const override;
    [[nodiscard]] int percent() const;

private:
    int m_sent = 0;
    int m_total = 0;
    double m_secondsLeft = 0;
    bool m_steps = false; // telling a file's steps
};
