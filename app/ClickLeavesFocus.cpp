/*
 * Watches the buttons' mouse releases and moves the focus to the target when a left click ends
 * inside the button.
 */
#include "app/ClickLeavesFocus.h"

#include <QAbstractButton>
#include <QMouseEvent>

ClickLeavesFocus::ClickLeavesFocus(QWidget& target, std::initializer_list<QAbstractButton*> buttons)
    : QObject(&target)
    , m_target(target) {
    for (QAbstractButton* button : buttons) {
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }
}

// The release over the button that makes a click of a press.
bool ClickLeavesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The cast holds because the constructor installs this filter on buttons alone.
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())
            && m_target.isEnabled())
            m_target.setFocus(Qt::MouseFocusReason);
    }
    // The release is passed on, so the button still makes its click, with the focus already moved.
    return false;
}
