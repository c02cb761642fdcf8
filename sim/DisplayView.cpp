/*
 * Paints the display image enlarged by a whole factor inside a plain bezel, in a widget of fixed
 * size.
 */
#include "sim/DisplayView.h"

#include <QPainter>

DisplayView::DisplayView(const QImage& display, QWidget* parent)
    : QWidget(parent)
    , m_display(display) {
    setFixedSize(m_display.size() * kScale + QSize(2 * kBezel, 2 * kBezel));
    // Qt need not erase the background first, because each paint fills the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayView::paintEvent(QPaintEvent*) {
    constexpr QColor kBezelColor{0x80, 0x80, 0x80};
    QPainter painter(this);
    painter.fillRect(rect(), kBezelColor);
    // Without smoothing the scaled image keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect().adjusted(kBezel, kBezel, -kBezel, -kBezel), m_display);
}
