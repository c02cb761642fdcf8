#pragma once

#include <QObject>

#include <initializer_list>

class QAbstractButton;
class QWidget;

// A mouse click on one of the buttons hands the keys to `target`, as in any
// chat window where the entry keeps them: the buttons take the focus by Tab
// alone, and a key press on one, or the default button's Enter, moves nothing.
class ClickLeavesFocus final : public QObject {
public:
    ClickLeavesFocus(QWidget& target, std::initializer_list<QAbstractButton*> buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_target;
};
