#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// A ring around whichever of the controls has the keyboard focus. The style
// shows no focus on some: the default button looks focused either way, and a
// picture box or the console look the same with the focus or without it.
class FocusFrame final : public QObject {
    Q_OBJECT
public:
    FocusFrame(QWidget& window, const QList<QWidget*>& controls);

private:
    void focusChanged(QWidget* now);

    QFocusFrame* m_frame;
    QList<QPointer<QWidget>> m_controls;
};
