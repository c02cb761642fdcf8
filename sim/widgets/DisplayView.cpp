/*
 * Paints the device's image enlarged inside a bezel, and works out the window's title and place.
 * The image is held by reference: it must outlive the widget, and a change to it shows only after
 * update().
 */
#include "sim/widgets/DisplayView.h"

#include "base/MainPlace.h"
#include "sim/DisplayPlace.h"
#include "sim/SimOptions.h"

#include <QPainter>

DisplayView::DisplayView(const QImage& display, QWidget* parent)
    : QWidget(parent)
    , m_display(display) {
    // For 128x64 this gives 528x272. The size being fixed, the area inside the bezel stays exactly
    // 4 times the image, 512x256.
    setFixedSize(m_display.size() * scale + QSize(2 * bezel, 2 * bezel));
    // Qt then does not clear the background, so paintEvent has to cover the whole widget, which
    // its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString DisplayView::titleFor(const QString& portName) {
    if (portName == SimOptions::defaultName)
        return SimOptions::defaultName;
    return QStringLiteral("%1: %2").arg(SimOptions::defaultName, portName);
}

QPoint DisplayView::screenPlace(const QRect& available, const QSize& size) {
    return placeBeside(available, mainWindowReach, size.grownBy(windowFrameAllowance));
}

void DisplayView::paintEvent(QPaintEvent*) {
    constexpr QColor bezelColor{0x80, 0x80, 0x80};
    QPainter painter(this);
    painter.fillRect(rect(), bezelColor);
    // Without smoothing the scaled image keeps hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect().adjusted(bezel, bezel, -bezel, -bezel), m_display);
}
