#pragma once

#include <QImage>
#include <QWidget>

// The device's display as it looks: each pixel a solid square of 4x4 screen
// pixels, crisp and without a grid, in a grey bezel that shows where the
// display ends whatever lies behind the window.
class DisplayView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int scale = 4;
    static constexpr int bezel = 8;

    explicit DisplayView(const QImage& display, QWidget* parent = nullptr);

    // The program's name, and the port's when it is not the default one.
    [[nodiscard]] static QString titleFor(const QString& portName);
    // Where a window of `size`, without its frame, stands on `available`:
    // beside the terminal's window, clear of all it can cover, frames counted.
    [[nodiscard]] static QPoint screenPlace(const QRect& available, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& m_display;
};
