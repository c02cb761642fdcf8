/*
 * A line edit that turns the closing and next-match keys into signals, and leaves the search to
 * the listener, which answers through showFound().
 */
#include "terminal/widgets/ConsoleFindField.h"

#include <QKeyEvent>
#include <QPalette>

ConsoleFindField::ConsoleFindField(QWidget* parent)
    : QLineEdit(parent) {
    setObjectName(QStringLiteral("ConsoleFind"));
    setAccessibleName(QStringLiteral("Find"));
    setPlaceholderText(QStringLiteral("Find"));
}

void ConsoleFindField::showFound(bool found) {
    QPalette shown = palette();
    // An empty field is not a failed search, so it takes the normal colour, read from the parent
    // because the field's own palette may still be red.
    shown.setColor(QPalette::Text, found || text().isEmpty()
                                       ? parentWidget()->palette().text().color()
                                       : QColor(Qt::red));
    setPalette(shown);
}

void ConsoleFindField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        emit closeWanted();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        emit nextWanted(event->modifiers() & Qt::ShiftModifier);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
