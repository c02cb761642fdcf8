/*
 * Filters the entry's key presses: plain Up and Down fetch a line from m_history to replace the
 * text, and other keys go on to the line edit.
 */
#include "app/CommandHistoryKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

CommandHistoryKeys::CommandHistoryKeys(QLineEdit& entry)
    : QObject(&entry)
    , m_entry(entry) {
    m_entry.installEventFilter(this);
}

bool CommandHistoryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_entry || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    std::optional<QString> text;
    if (key->key() == Qt::Key_Up)
        text = m_history.older(m_entry.text());
    else if (key->key() == Qt::Key_Down)
        text = m_history.newer(m_entry.text());
    else
        return false;
    if (text)
        m_entry.setText(*text);
    // The key is consumed even when the history gives no line; the text then stays as it is.
    return true;
}
