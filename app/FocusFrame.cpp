#include "app/FocusFrame.h"

#include <QApplication>
#include <QFocusFrame>
#include <QWidget>

FocusFrame::FocusFrame(QWidget& window, const QList<QWidget*>& controls)
    : QObject(&window)
    , m_frame(new QFocusFrame(&window)) {
    m_frame->setObjectName(QStringLiteral("FocusFrame"));
    m_frame->hide();
    for (QWidget* control : controls)
        m_controls.append(control);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void FocusFrame::focusChanged(QWidget* now) {
    // Focus gone to another window (a menu, a dialog) leaves the ring where
    // the focus comes back to.
    if (!now || now->window() != m_frame->window())
        return;
    const bool marked = m_controls.contains(now);
    m_frame->setWidget(marked ? now : nullptr);
    m_frame->setVisible(marked);
}
