#include "sim/DisplayView.h"

#include <QPainter>

DisplayView::DisplayView(const QImage& display, QWidget* parent)
    : QWidget(parent)
    , m_display(display) {
    setFixedSize(m_display.size() * kScale);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without smoothing the scaled image keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_display);
}
